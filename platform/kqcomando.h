#pragma once
// The one error path of a user command: whatever the command raises is
// logged under the library's category and shown through the dialog
// service; nothing reaches the event loop and nothing is swallowed.
//
//   connect(boton, &QPushButton::clicked, this, [this] {
//       EjecutarComando([this] { Grabar(); }, lcVz());
//   });
//
// Each library declares its own category (lcPlatform here, lcFoundation,
// lcControls, lcVz ...).
#include <QLoggingCategory>
#include <QString>
#include <exception>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// True when `orden` ran to its end; false when it raised (already shown).
bool EjecutarComando(const std::function<void()> &orden, const QLoggingCategory &categoria = lcPlatform());

// The text of an error in flight, for messages; a fixed text for errors
// that are not std::exception.
QString TextoExcepcion(std::exception_ptr error);
