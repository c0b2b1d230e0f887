/*
 * Runs a user command and turns any exception into a logged warning and a message box;
 * TextoExcepcion gives the text.
 */
#include "kqcomando.h"

#include "kqdialogs.h"

Q_LOGGING_CATEGORY(lcPlatform, "casmira.platform")

QString TextoExcepcion(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // An exception whose what() is blank falls through to the fixed text, as does one not
        // derived from std::exception.
        const QString t = QString::fromUtf8(e.what()).trimmed();
        if (!t.isEmpty())
            return t;
    } catch (...) {
    }
    return QStringLiteral("Error desconocido");
}

bool EjecutarComando(const std::function<void()> &orden, const QLoggingCategory &categoria)
{
    try {
        orden();
        return true;
    } catch (...) {
        const QString texto = TextoExcepcion(std::current_exception());
        qCWarning(categoria).noquote() << texto;
        ShowMessage(texto);
        return false;
    }
}
