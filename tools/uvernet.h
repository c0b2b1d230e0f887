#pragma once
// The check for a newer version of the program on the product's download
// page (the META tag "VERSION" of SitioWeb() + "/download/").
//
//   ComprobarVersion(false);   // start-up: says nothing, waits at most PlazoVersionSilenciosa
//   ComprobarVersion(true);    // menu: tells the result, offers to open the download page
//
// A page not read whole and successfully counts as "no newer version"; the
// menu's check then says why.
#include <QString>

// The longest the silent check holds the start-up, in ms: connecting and
// the whole reply together.
inline constexpr int PlazoVersionSilenciosa = 5000;

// True when the published version is newer than VersionAplicacion().
bool ComprobarVersion(bool interactivo);
// Compares the four dotted parts in order; missing parts count as 0.
bool EsVersionNueva(const QString &remota, const QString &local);
// The number formed by the text's decimal digits, others skipped ("7b" is
// 7, "" is 0); a number beyond the integer range gives the largest integer.
int NumeroDeTexto(const QString &texto);
// Opens "host/path" (or a full http address) in the default browser.
void IrAPaginaDescarga(const QString &direccion);
