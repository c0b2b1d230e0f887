#pragma once
// Stands in for the desktop's xdg-open while it lives: the PATH leads first
// to a script of that name that records each address it is handed and ends
// with the exit code asked for (0: handed to a browser; 3: no browser
// configured, as a real xdg-open says), or, after Quitar, to no xdg-open
// at all. The script runs on its own, so what it records comes a moment
// after the click: read it with QTRY_COMPARE.
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QUrl>

namespace testutil {

class Navegador {
public:
    explicit Navegador(int salida = 0) : m_path(qgetenv("PATH"))
    {
        SetSalida(salida);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~Navegador() { qputenv("PATH", m_path); }
    Navegador(const Navegador &) = delete;
    Navegador &operator=(const Navegador &) = delete;

    // The exit code of every later run.
    void SetSalida(int codigo)
    {
        QFile script(QDir(m_dir.path()).filePath(QStringLiteral("xdg-open")));
        const QByteArray texto = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(registro()) + "'\nexit "
                                 + QByteArray::number(codigo) + "\n";
        // Built before the test functions run, so no QVERIFY here.
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate) || script.write(texto) != texto.size()
            || !script.flush() || !script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qFatal("xdg-open stand-in not written: %s", qPrintable(script.errorString()));
    }

    // No xdg-open anywhere on the PATH.
    void Quitar()
    {
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("xdg-open")));
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }

    // The addresses handed over so far, in order.
    QList<QUrl> abiertas() const
    {
        QList<QUrl> lista;
        QFile f(registro());
        if (!f.open(QIODevice::ReadOnly))
            return lista;
        for (const QByteArray &linea : f.readAll().split('\n'))
            if (!linea.isEmpty())
                lista << QUrl::fromEncoded(linea, QUrl::StrictMode);
        return lista;
    }
    void limpiar() { QFile::remove(registro()); }

private:
    QString registro() const { return QDir(m_dir.path()).filePath(QStringLiteral("abiertas.txt")); }

    QTemporaryDir m_dir;
    QByteArray m_path;
};

} // namespace testutil
