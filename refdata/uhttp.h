#pragma once
// The request the download window sends on its own socket; the answer is
// read with the suite's one HTTP reader (TLectorHttp), which the web page
// client shares, so the two agree on status lines and chunks.
#include <QByteArray>
#include <QUrl>

#include "lectorhttp.h"

// The request for `direccion` (an http:// address): "GET", the path ("/"
// when the address has none) with its query, "HTTP/1.1" and the head lines.
QByteArray PeticionHttp(const QUrl &direccion);
