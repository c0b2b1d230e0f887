#pragma once
// Interface language: replaces the built-in Spanish texts of a form by the
// texts of a language file of the folder "idiomas" (lines "key=value",
// Windows-1252), where the key is the decimal Tag of the widget; a tab's
// caption is keyed by the Tag of its page.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Every translatable widget, action or form carries a Tag: its key in the
// language files. Stored as the dynamic property "Tag"; 0 when absent.
void SetTag(QObject *objeto, int tag);
int GetTag(const QObject *objeto);

// Folder of the language files, under the program folder.
QString PathIdiomas();

struct TIdiomaEntrada {
    QString nombre;    // the file name, extension included ("ingles.lng")
    QString fichero;
};

class tkqidioma : public QObject {
    Q_OBJECT
public:
    // The owner is the form to translate, fixed for the component's life.
    explicit tkqidioma(QObject *owner);

    // Clears the list, rescans "idiomas" and adds every language's name.
    void ListarIdiomas(QStringList &lista);
    // Switches to a language and translates the owner. A name equal to the
    // current one, or holding "default", leaves the texts as they are.
    void CargarIdioma(const QString &nombre);
    // Value of the key in the current language file, or the default.
    QString Traduccion(const QString &clave, const QString &defecto);
    QString Traduccion(int tag, const QString &defecto) { return Traduccion(QString::number(tag), defecto); }

    QString NombreActual() const { return m_nombre; }
    QString FicheroActual() const { return m_fichero; }
    const QList<TIdiomaEntrada> &Idiomas() const { return m_idiomas; }

    // Parses the bytes of a language file; the first line of a key wins.
    static QHash<QString, QString> LeerFichero(const QByteArray &datos);

private:
    void Escanear();
    void Traducir();
    void TraducirObjeto(QObject *o);
    void Recorrer(QObject *padre);
    QString Buscar(int tag, const QString &defecto) const;

    QObject *m_owner;
    QString m_nombre = QStringLiteral("Default");
    QString m_fichero = QStringLiteral("default.lng");
    QList<TIdiomaEntrada> m_idiomas;
    // The file read once for a translation pass; valid only during it.
    const QHash<QString, QString> *m_pase = nullptr;
};
