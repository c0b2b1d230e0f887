/*
 * Edits the template file "default.pln", kept in the "plantillas" folder under the program folder,
 * as rich text in a QTextEdit. Checkable format actions, shared by the menu and the toolbar, sit
 * alongside a font box, a size box and save/close buttons. Accion creates the actions, Comando and
 * Caja run every handler inside EjecutarComando, and memoSelectionChange keeps the check marks in
 * step with the cursor. FormCreate loads the file, and aGrabarExecute writes EscribirRtf of the
 * document back to it. done asks about unsaved changes, and a failed save keeps the dialog open.
 * MostrarPlantillaEscaparate hides the main window while the modal editor runs.
 */
#include "frplan.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "frplcnf.h"
#include "kqcomando.h"
#include "kqdialogs.h"
#include "kqfichero.h"
#include "kqidm.h"
#include "ulog.h"
#include "upath.h"
#include "urtf.h"

namespace {

// The glyphs of the actions, by their place in the form's image list.
QIcon Imagen(int n)
{
    // Each glyph is drawn by hand on a transparent 16 x 16 pixmap. Indexes 0-2 draw alignment
    // lines, 3-6 draw a styled letter, and anything higher draws the disk.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    if (n <= 2) {
        // Lines of a paragraph, aligned left, centred or right.
        for (int i = 0; i < 5; ++i) {
            // Lines alternate between 14 and 9 pixels, at y = 2, 5, 8, 11, 14. A centred 9-pixel
            // line starts at (16 - 9) / 2 = 3, and a right-aligned one at 15 - 9 = 6, so it ends
            // at column 14.
            const int largo = i % 2 ? 9 : 14;
            const int x = n == 0 ? 1 : n == 1 ? (16 - largo) / 2 : 15 - largo;
            p.drawLine(x, 2 + 3 * i, x + largo - 1, 2 + 3 * i);
        }
    } else if (n <= 6) {
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(13);
        f.setBold(n == 3);
        f.setItalic(n == 4);
        f.setUnderline(n == 5);
        f.setStrikeOut(n == 6);
        p.setFont(f);
        // n - 3 picks one letter of the four-letter literal, so n must be between 3 and 6 here.
        // Index 3 is bold, 4 italic, 5 underlined and 6 struck out.
        p.drawText(pm.rect(), Qt::AlignCenter, QString(QLatin1Char("NIST"[n - 3])));
    } else {
        // A floppy disk.
        p.setBrush(QColor(40, 70, 140));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.drawRect(3, 9, 9, 5);
    }
    return QIcon(pm);
}

} // namespace

// The literal ReemplazarMacros searches for, case-sensitively. CambioMacro is the text put in its
// place.
const QString TfrPlantilla::Macro = QStringLiteral("<#macro>");
const QString TfrPlantilla::CambioMacro = QStringLiteral("cambio-macro");

QString FicheroPlantillaRtf()
{
    const QString carpeta = QDir(DirectorioPrograma()).filePath(QStringLiteral("plantillas"));
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // throws.
    if (!QDir().mkpath(carpeta))
        throw EInOutError(QStringLiteral("No se puede crear la carpeta %1").arg(QDir::toNativeSeparators(carpeta)));
    // The path is returned whether or not the file exists; FormCreate checks for it before
    // reading.
    return QDir(carpeta).filePath(QStringLiteral("default.pln"));
}

TfrPlantilla::TfrPlantilla(QWidget *parent) : Tfrdep_base(parent)
{
    setObjectName(QStringLiteral("frPlantilla"));
    setWindowTitle(QStringLiteral("Plantilla escaparate"));
    SetTag(this, 178);

    // Arguments: object name, text, tag, image index (-1 for no icon) and shortcut.
    aGrabar = Accion("aGrabar", QStringLiteral("Grabar cambios"), 2, 7, QKeySequence(Qt::CTRL | Qt::Key_S));
    aImprimir = Accion("aImprimir", QStringLiteral("Imprimir"), 4, -1);
    aNegrita = Accion("aNegrita", QStringLiteral("Negrilla"), 179, 3, QKeySequence(Qt::CTRL | Qt::Key_N));
    aItalica = Accion("aItalica", QStringLiteral("Italica"), 180, 4, QKeySequence(Qt::CTRL | Qt::Key_I));
    // Ctrl+S saves; underline takes the usual Ctrl+U instead of sharing it.
    aSubrayado = Accion("aSubrayado", QStringLiteral("Subrayado"), 181, 5, QKeySequence(Qt::CTRL | Qt::Key_U));
    aTachado = Accion("aTachado", QStringLiteral("Tachado"), 182, 6, QKeySequence(Qt::CTRL | Qt::Key_T));
    aJusIzq = Accion("aJusIzq", QStringLiteral("Justificar izquierda"), 183, 0, QKeySequence(Qt::CTRL | Qt::Key_Q));
    aJusCen = Accion("aJusCen", QStringLiteral("Justificar centro"), 184, 1, QKeySequence(Qt::CTRL | Qt::Key_J));
    aJusDer = Accion("aJusDer", QStringLiteral("Justificar derecha"), 185, 2, QKeySequence(Qt::CTRL | Qt::Key_D));
    aSalir = Accion("aSalir", QStringLiteral("Salir"), 189, -1);
    TBXItem2 = Accion("TBXItem2", QString::fromUtf8("Configurar página"), 188, -1);
    // Checkable so they can show the format at the cursor, which memoSelectionChange sets.
    for (QAction *a : {aNegrita, aItalica, aSubrayado, aTachado, aJusIzq, aJusCen, aJusDer})
        a->setCheckable(true);
    // An action group is exclusive by default, so checking one alignment unchecks the other two.
    alineacion = new QActionGroup(this);
    alineacion->setObjectName(QStringLiteral("alineacion"));
    for (QAction *a : {aJusIzq, aJusCen, aJusDer})
        alineacion->addAction(a);

    fontname = new QFontComboBox(this);
    fontname->setObjectName(QStringLiteral("fontname"));
    fontname->setFixedWidth(150);
    // The drop-down list is wider than the box, so long family names stay readable.
    fontname->view()->setMinimumWidth(200);
    SetTag(fontname, 3);
    fontsize = new QComboBox(this);
    fontsize->setObjectName(QStringLiteral("fontsize"));
    fontsize->setEditable(true);
    fontsize->setFixedWidth(50);
    SetTag(fontsize, 3);

    memo = new QTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setLineWrapMode(QTextEdit::NoWrap);

    TBXButton2 = new QPushButton(QStringLiteral("Guardar plantilla"), this);
    TBXButton2->setObjectName(QStringLiteral("TBXButton2"));
    // With auto-default off, Enter in the editor or in a combo's line edit never presses Save or
    // Close.
    TBXButton2->setAutoDefault(false);
    SetTag(TBXButton2, 186);
    TBXButton1 = new QPushButton(QStringLiteral("Cerrar"), this);
    TBXButton1->setObjectName(QStringLiteral("TBXButton1"));
    TBXButton1->setAutoDefault(false);
    SetTag(TBXButton1, 119);

    // Runs after the actions and combos exist, because it places them in the menu and the toolbar.
    CrearMenus();

    auto *pie = new QHBoxLayout;
    pie->addStretch(1);
    pie->addWidget(TBXButton2);
    pie->addWidget(TBXButton1);
    auto *todo = new QVBoxLayout(this);
    todo->setMenuBar(menu);
    todo->addWidget(barra);
    todo->addWidget(memo, 1);
    todo->addLayout(pie);
    resize(523, 315);

    Comando(aGrabar, &TfrPlantilla::aGrabarExecute);
    Comando(aImprimir, &TfrPlantilla::aImprimirExecute);
    Comando(aNegrita, &TfrPlantilla::aNegritaExecute);
    Comando(aItalica, &TfrPlantilla::aItalicaExecute);
    Comando(aSubrayado, &TfrPlantilla::aSubrayadoExecute);
    Comando(aTachado, &TfrPlantilla::aTachadoExecute);
    Comando(aJusIzq, &TfrPlantilla::aJusIzqExecute);
    Comando(aJusCen, &TfrPlantilla::aJusCenExecute);
    Comando(aJusDer, &TfrPlantilla::aJusDerExecute);
    Comando(aSalir, &TfrPlantilla::aSalirExecute);
    Comando(TBXItem2, &TfrPlantilla::TBXItem2Click);
    connect(TBXButton2, &QPushButton::clicked, this, &TfrPlantilla::TBXButton2Click);
    // Close goes through aSalirExecute, then reject, then done, so unsaved changes are asked about
    // there.
    connect(TBXButton1, &QPushButton::clicked, this, [this] {
        EjecutarComando([this] { aSalirExecute(); }, lcFoundation());
    });
    Caja(fontname, &TfrPlantilla::fontnameChange);
    Caja(fontsize, &TfrPlantilla::fontsizeChange);

    // Runs before the editor's signals are connected, so loading the file fires no format updates.
    // FormCreate calls memoSelectionChange once itself.
    FormCreate();

    connect(memo, &QTextEdit::cursorPositionChanged, this, &TfrPlantilla::memoSelectionChange);
    connect(memo, &QTextEdit::selectionChanged, this, &TfrPlantilla::memoSelectionChange);
    connect(memo, &QTextEdit::currentCharFormatChanged, this, &TfrPlantilla::memoSelectionChange);
}

QAction *TfrPlantilla::Accion(const char *nombre, const QString &texto, int tag, int imagen,
                              const QKeySequence &atajo)
{
    auto *a = new QAction(texto, this);
    if (imagen >= 0)
        a->setIcon(Imagen(imagen));
    a->setObjectName(QLatin1String(nombre));
    a->setShortcut(atajo);
    SetTag(a, tag);
    // On the form itself, so the shortcut works wherever the focus is.
    addAction(a);
    return a;
}

void TfrPlantilla::Comando(QAction *accion, void (TfrPlantilla::*orden)())
{
    // Each trigger runs the member handler inside EjecutarComando, so an exception from a handler,
    // such as a size refused by fontsizeChange, is handled there.
    connect(accion, &QAction::triggered, this, [this, orden] {
        EjecutarComando([this, orden] { (this->*orden)(); }, lcFoundation());
    });
}

// The box must be editable, because its lineEdit() is connected below.
void TfrPlantilla::Caja(QComboBox *caja, void (TfrPlantilla::*cambio)(const QString &))
{
    // What is typed is applied, never added to the list.
    caja->setInsertPolicy(QComboBox::NoInsert);
    const auto aplicar = [this, cambio](const QString &texto) {
        EjecutarComando([this, cambio, texto] { (this->*cambio)(texto); }, lcFoundation());
    };
    connect(caja, &QComboBox::textActivated, this, aplicar);
    // Enter on a text of the list activates it (above); any other text
    // only reaches the line edit.
    connect(caja->lineEdit(), &QLineEdit::returnPressed, this, [caja, aplicar] {
        // For example, with the even sizes 8-98 listed, a typed "13" is not found and is applied
        // here, while "12" is found and left to textActivated. This avoids applying it twice.
        if (caja->findText(caja->currentText()) < 0)
            aplicar(caja->currentText());
    });
}

void TfrPlantilla::CrearMenus()
{
    menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("menu"));
    mnArchivo = menu->addMenu(QStringLiteral("Archivo"));
    mnArchivo->setObjectName(QStringLiteral("mnArchivo"));
    SetTag(mnArchivo, 187);
    mnArchivo->addAction(aGrabar);
    mnArchivo->addSeparator();
    mnArchivo->addAction(TBXItem2);
    mnArchivo->addSeparator();
    mnArchivo->addAction(aImprimir);
    mnArchivo->addSeparator();
    mnArchivo->addAction(aSalir);
    mnFormato = menu->addMenu(QStringLiteral("Formato"));
    mnFormato->setObjectName(QStringLiteral("mnFormato"));
    SetTag(mnFormato, 190);
    // The same actions sit in both the menu and the toolbar, so a check mark shows in both.
    mnFormato->addActions({aNegrita, aItalica, aSubrayado, aTachado});
    mnFormato->addSeparator();
    mnFormato->addActions({aJusIzq, aJusCen, aJusDer});

    barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->addWidget(fontname);
    barra->addWidget(fontsize);
    barra->addSeparator();
    barra->addActions({aNegrita, aItalica, aSubrayado, aTachado});
    barra->addSeparator();
    barra->addActions({aJusIzq, aJusCen, aJusDer});
    barra->addSeparator();
    barra->addAction(aGrabar);
}

void TfrPlantilla::FormCreate()
{
    Tfrdep_base::FormCreate();
    fontname->setCurrentFont(font());
    // Adds 8, 10, ..., 98: 46 entries.
    for (int n = 8; n <= 98; n += 2)
        fontsize->addItem(QString::number(n));
    // pointSize() is -1 for a font set in pixels; in that case the box shows "-1".
    fontsize->setCurrentText(QString::number(font().pointSize()));

    const QString fichero = FicheroPlantillaRtf();
    if (QFileInfo::exists(fichero)) {
        QString error;
        // A missing file leaves an empty document. A read error is only shown, and the editor
        // still opens.
        if (!LeerFicheroRtf(fichero, *memo->document(), &error))
            ShowMessage(error);
    }
    // Cleared after loading, so done asks only about the user's own changes.
    memo->document()->setModified(false);
    memo->moveCursor(QTextCursor::Start);
    memoSelectionChange();
}

void TfrPlantilla::fontnameChange(const QString &texto)
{
    QTextCharFormat f;
    // With a selection the merge applies to it; without one, it sets the format for the next text
    // typed.
    f.setFontFamilies({texto});
    memo->mergeCurrentCharFormat(f);
}

void TfrPlantilla::fontsizeChange(const QString &texto)
{
    bool ok = false;
    // The text is trimmed, so " 12 " is accepted; an empty text or "12.5" fails and throws.
    const int puntos = texto.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' no es un valor entero válido").arg(texto).toStdString());
    // The template file keeps no other size: one beyond would be shown
    // here and saved as another.
    if (puntos < MinPuntosRtf || puntos > MaxPuntosRtf)
        throw std::invalid_argument(QStringLiteral("El tamaño %1 no es válido: la plantilla admite de %2 a %3 puntos")
                                        .arg(texto.trimmed())
                                        .arg(MinPuntosRtf)
                                        .arg(MaxPuntosRtf)
                                        .toStdString());
    QTextCharFormat f;
    f.setFontPointSize(puntos);
    memo->mergeCurrentCharFormat(f);
    // Runs after the merge, so the chosen points are the only size left on the text.
    SoloPuntos();
}

void TfrPlantilla::SoloPuntos()
{
    // Pasted text may carry its size in pixels or as a step of <font size>;
    // either outweighs the points just chosen, so they go.
    const auto limpio = [](QTextCharFormat f) {
        f.clearProperty(QTextFormat::FontPixelSize);
        f.clearProperty(QTextFormat::FontSizeAdjustment);
        return f;
    };
    QTextCursor c = memo->textCursor();
    // Without a selection, only the format for the next text typed is cleaned.
    if (!c.hasSelection()) {
        memo->setCurrentCharFormat(limpio(memo->currentCharFormat()));
        return;
    }
    struct Tramo {
        int desde, hasta;
        QTextCharFormat formato;
    };
    QList<Tramo> tramos;
    QTextDocument *doc = memo->document();
    // The spans are gathered first and changed afterwards, so setCharFormat never alters fragments
    // still being walked. The loop starts at the block holding the selection start and stops at
    // the first block past its end.
    for (QTextBlock b = doc->findBlock(c.selectionStart()); b.isValid() && b.position() < c.selectionEnd(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const int desde = std::max(c.selectionStart(), fr.position());
            // Each fragment is clipped to the selection. For example, a selection 5-20 and a
            // fragment 0-10 give 5-10. A fragment entirely outside the selection gives desde >=
            // hasta and is skipped.
            const int hasta = std::min(c.selectionEnd(), fr.position() + fr.length());
            const QTextCharFormat f = fr.charFormat();
            if (desde < hasta && (f.hasProperty(QTextFormat::FontPixelSize) || f.hasProperty(QTextFormat::FontSizeAdjustment)))
                tramos.append({desde, hasta, limpio(f)});
        }
    QTextCursor edicion(doc);
    // The edit block makes all the span changes a single undo step.
    edicion.beginEditBlock();
    for (const Tramo &t : std::as_const(tramos)) {
        QTextCursor r(doc);
        r.setPosition(t.desde);
        r.setPosition(t.hasta, QTextCursor::KeepAnchor);
        // Each span gets its own format minus the two size properties, so its other styles are
        // kept.
        r.setCharFormat(t.formato);
    }
    edicion.endEditBlock();
}

void TfrPlantilla::aGrabarExecute()
{
    QString error;
    // FicheroPlantillaRtf can throw as well, when the folder cannot be created. The whole document
    // is written, and the modified flag is cleared only after a successful write.
    if (!GrabarFichero(FicheroPlantillaRtf(), EscribirRtf(*memo->document()), &error))
        throw EInOutError(error);
    memo->document()->setModified(false);
}

void TfrPlantilla::TBXButton2Click()
{
    // A failed save keeps the editor, and its text, open.
    if (EjecutarComando([this] { aGrabarExecute(); }, lcFoundation()))
        accept();
}

void TfrPlantilla::aSalirExecute()
{
    // Goes through done, like the close box and Escape.
    reject();
}

void TfrPlantilla::done(int r)
{
    // Every way of closing ends here. After a successful save the flag is clear, so nothing is
    // asked. Answering No closes without saving.
    if (memo->document()->isModified()
        && DialogService::instance().question(QStringLiteral("La plantilla se ha modificado, ¿Grabar los cambios?"),
                                              MsgIcon::Question, {mbYes, mbNo})
               == mbYes
        // A failed save has been shown; the editor stays open with its text.
        && !EjecutarComando([this] { aGrabarExecute(); }, lcFoundation()))
        return;
    Tfrdep_base::done(r);
}

void TfrPlantilla::TBXItem2Click()
{
    // The page settings dialog runs modally, parented to the editor.
    TfrConfiguraPagina f(this);
    f.exec();
}

void TfrPlantilla::ReemplazarMacros()
{
    QTextDocument *doc = memo->document();
    QTextCursor edicion(doc);
    // The edit block makes every replacement a single undo step.
    edicion.beginEditBlock();
    // Each occurrence is replaced where it stands, so the rest of the line
    // keeps its length and its formats.
    QTextCursor c(doc);
    while (true) {
        // The search starts from c. After insertText, c sits at the end of the inserted text, so
        // the search goes on after it and never re-reads the replacement.
        c = doc->find(Macro, c, QTextDocument::FindCaseSensitively);
        if (c.isNull())
            break;
        c.insertText(CambioMacro);
    }
    edicion.endEditBlock();
}

void TfrPlantilla::aImprimirExecute()
{
    // The macros are replaced in the editor's document, which marks it modified. The print itself
    // loads the file on disk.
    ReemplazarMacros();
    TkqImprimirPlantilla imprimir(this);
    CargarConfigPagina(imprimir.Config);
    imprimir.CargarFichero(FicheroPlantillaRtf());
    imprimir.Imprimir(QString::fromUtf8("demo de impresión"));
}

void TfrPlantilla::aNegritaExecute()
{
    QTextCharFormat f;
    // The trigger has already toggled the action, so isChecked gives the new state.
    f.setFontWeight(aNegrita->isChecked() ? QFont::Bold : QFont::Normal);
    memo->mergeCurrentCharFormat(f);
}

void TfrPlantilla::aItalicaExecute()
{
    QTextCharFormat f;
    f.setFontItalic(aItalica->isChecked());
    memo->mergeCurrentCharFormat(f);
}

void TfrPlantilla::aSubrayadoExecute()
{
    QTextCharFormat f;
    f.setFontUnderline(aSubrayado->isChecked());
    memo->mergeCurrentCharFormat(f);
}

void TfrPlantilla::aTachadoExecute()
{
    QTextCharFormat f;
    f.setFontStrikeOut(aTachado->isChecked());
    memo->mergeCurrentCharFormat(f);
}

void TfrPlantilla::aJusIzqExecute()
{
    aJusIzq->setChecked(true);
    memo->setAlignment(Qt::AlignLeft);
}

void TfrPlantilla::aJusCenExecute()
{
    aJusCen->setChecked(true);
    memo->setAlignment(Qt::AlignHCenter);
}

void TfrPlantilla::aJusDerExecute()
{
    aJusDer->setChecked(true);
    memo->setAlignment(Qt::AlignRight);
}

void TfrPlantilla::memoSelectionChange()
{
    // The styles of a selection are those of its first character.
    QTextCursor c = memo->textCursor();
    // charFormat gives the format of the character before the cursor. Moving to start + 1
    // therefore reads the first selected character: for a selection 4-9, the cursor goes to 5 and
    // reads the character at 4. Without a selection, it reads the format that typing would get.
    if (c.hasSelection()) {
        c.setPosition(c.selectionStart());
        c.movePosition(QTextCursor::NextCharacter);
    }
    const QTextCharFormat f = c.charFormat();
    aTachado->setChecked(f.fontStrikeOut());
    aSubrayado->setChecked(f.fontUnderline());
    aItalica->setChecked(f.fontItalic());
    // Any weight from DemiBold up counts as bold.
    aNegrita->setChecked(f.fontWeight() >= QFont::DemiBold);
    // The mask drops the vertical and absolute flags. Justified text leaves whichever alignment
    // was already checked.
    const Qt::Alignment a = memo->alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        aJusCen->setChecked(true);
    else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        aJusDer->setChecked(true);
    else if (!(a & Qt::AlignJustify))
        aJusIzq->setChecked(true);
}

void MostrarPlantillaEscaparate(QWidget *principal)
{
    EjecutarComando(
        [principal] {
            TfrPlantilla editor(principal);
            // principal may be null. It is hidden only after the editor has been built, and the
            // guard shows it again on any exit from exec, including an exception.
            if (principal)
                principal->hide();
            const auto volver = qScopeGuard([principal] {
                if (principal)
                    principal->show();
            });
            editor.exec();
        },
        lcFoundation());
}
