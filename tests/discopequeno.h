#pragma once
// A small tmpfs mounted on a temporary folder for the length of a test, to
// fill a real disk (the tests run as root); unmounted when the object goes.
// Where mounting is refused, `montado` stays false and `motivo` says why:
//   DiscoPequeno disco(256 * 1024);
//   if (!disco.montado)
//       QSKIP(qPrintable(disco.motivo));
//   disco.Llenar(12 * 1024);   // 12 KB left
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class DiscoPequeno {
public:
    explicit DiscoPequeno(qint64 bytes = 64 * 1024)
    {
        QProcess p;
        p.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=%1k").arg(bytes / 1024), QStringLiteral("tmpfs"),
                                          carpeta.path()});
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            motivo = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            if (motivo.isEmpty())
                motivo = p.errorString();
            motivo = QStringLiteral("No se puede montar un tmpfs: %1").arg(motivo);
            return;
        }
        montado = true;
    }
    ~DiscoPequeno()
    {
        if (montado)
            QProcess::execute(QStringLiteral("umount"), {carpeta.path()});
    }
    DiscoPequeno(const DiscoPequeno &) = delete;
    DiscoPequeno &operator=(const DiscoPequeno &) = delete;

    // Fills the disk to the last page, then frees `libres` bytes of it.
    bool Llenar(qint64 libres)
    {
        QFile f(carpeta.filePath(QStringLiteral("relleno")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray pagina(4096, 'x');
        while (f.write(pagina) == pagina.size()) {
        }
        const qint64 lleno = f.size() / pagina.size() * pagina.size();
        return lleno >= libres && f.resize(lleno - libres);
    }

    QTemporaryDir carpeta;
    bool montado = false;
    QString motivo;
};
