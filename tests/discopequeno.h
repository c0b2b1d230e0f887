#pragma once
// A small tmpfs mounted on a temporary folder for the length of a test, to
// fill a real disk (the tests run as root); unmounted when the object goes.
// Where mounting is refused, `montado` stays false and `motivo` says why:
//   DiscoPequeno disco(256 * 1024);
//   if (!disco.montado)
//       QSKIP(qPrintable(disco.motivo));
//   disco.Llenar(12 * 1024);   // 12 KB left
// With a count of files and folders (`nodos`), AgotarNodos leaves room for
// a few new ones whatever the bytes left.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class DiscoPequeno {
public:
    explicit DiscoPequeno(qint64 bytes = 64 * 1024, int nodos = 0)
    {
        QString opciones = QStringLiteral("size=%1k").arg(bytes / 1024);
        if (nodos > 0)
            opciones += QStringLiteral(",nr_inodes=%1").arg(nodos);
        QProcess p;
        p.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), opciones,
                                          QStringLiteral("tmpfs"), carpeta.path()});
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

    // Makes empty files until no more fit, then removes `libres` of them.
    bool AgotarNodos(int libres)
    {
        const QDir dir(carpeta.filePath(QStringLiteral("nodos")));
        if (!QDir().mkpath(dir.path()))
            return false;
        int n = 0;
        while (QFile(dir.filePath(QString::number(n))).open(QIODevice::WriteOnly))
            ++n;
        for (int i = 0; i < libres; ++i)
            if (i >= n || !QFile::remove(dir.filePath(QString::number(i))))
                return false;
        return n > libres;
    }

    QTemporaryDir carpeta;
    bool montado = false;
    QString motivo;
};
