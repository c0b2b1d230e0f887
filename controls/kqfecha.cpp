/*
 * Reads typed dates and shows them as dd/MM/yyyy in a line edit with a calendar pop-up. Typed text
 * becomes the date only through TomarTexto, which runs on Return, on losing focus, on hiding and
 * before saves. Poner is the one place that stores FFecha: it rewrites the text, clears the mark
 * and emits the change signals. The mark set on rejected text goes away in the textChanged handler
 * once the text reads as a date again. The calendar is built on first use and reused, and picking
 * a day goes through Poner.
 */
#include "kqfecha.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include "kqcontroles.h"
#include "kqdataset.h"
#include "umarca.h"

int AnoDeDosCifras(int dosCifras, int actual)
{
    // The 100 years from 50 before `actual` to 49 after it.
    const int desde = actual - 50;
    // Rounds down to the century of `desde` and adds the digits; a year before `desde` moves one
    // century on. With actual 2026, desde is 1976: 19 gives 1919, then 2019; 76 gives 1976 and
    // stays.
    int ano = desde - desde % 100 + dosCifras;
    if (ano < desde)
        ano += 100;
    return ano;
}

QDate LeerFechaEscrita(const QString &texto, int anoActual)
{
    // The backreference makes both separators the same, so 5/3-26 is rejected, while 5-3-26 in
    // 2026 reads as 5 March 2026.
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = forma.match(texto.trimmed());
    if (!m.hasMatch())
        return {};
    int ano = m.captured(4).toInt();
    if (m.capturedLength(4) == 2)
        ano = AnoDeDosCifras(ano, anoActual);
    // QDate leaves impossible days invalid, so 31/02/2026 gives no date rather than one in March.
    return QDate(ano, m.captured(3).toInt(), m.captured(1).toInt());
}

namespace {

const QString kFormato = QStringLiteral("dd/MM/yyyy");

bool EsSeparador(QChar c)
{
    return c == u'/' || c == u'-' || c == u'.';
}

QIcon IconoCalendario()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    const QColor tinta(0x50, 0x50, 0x50);
    g.setPen(tinta);
    g.setBrush(Qt::white);
    g.drawRect(1, 2, 13, 12);
    g.fillRect(2, 3, 12, 3, QColor(0xC0, 0x30, 0x30));
    for (int fila = 0; fila < 3; ++fila)
        for (int col = 0; col < 4; ++col)
            g.fillRect(3 + col * 3, 8 + fila * 2, 2, 1, tinta);
    return QIcon(p);
}

// The calendar's window: a pop-up that Esc closes.
class TEmergenteCalendario : public QFrame {
public:
    explicit TEmergenteCalendario(QWidget *caja) : QFrame(caja, Qt::Popup) { setFrameShape(QFrame::StyledPanel); }

protected:
    void keyPressEvent(QKeyEvent *evento) override
    {
        if (evento->key() == Qt::Key_Escape)
            hide();
        else
            QFrame::keyPressEvent(evento);
    }
};

} // namespace

const QDate TkqCajaFecha::Primera(1900, 1, 1);
const QDate TkqCajaFecha::Ultima(9999, 12, 31);

TkqCajaFecha::TkqCajaFecha(bool conHora, QWidget *parent) : QLineEdit(parent), FConHora(conHora)
{
    QAction *boton = addAction(IconoCalendario(), QLineEdit::TrailingPosition);
    boton->setObjectName(QStringLiteral("aCalendario"));
    boton->setToolTip(QStringLiteral("Calendario"));
    connect(boton, &QAction::triggered, this, &TkqCajaFecha::AbrirCalendario);
    // The mark goes as soon as the text is a date again.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &texto) {
        // An empty text only counts when the box may hold no date; otherwise it stays marked.
        if (FMarcada && (Leer(texto).isValid() || (FSinFechaPermitida && texto.trimmed().isEmpty())))
            Marcar(false);
    });
}

QString TkqCajaFecha::TextoDeFecha() const
{
    return FFecha.isValid() ? FFecha.toString(kFormato) : QString();
}

QDate TkqCajaFecha::Leer(const QString &texto) const
{
    const QDate fecha = LeerFechaEscrita(texto, QDate::currentDate().year());
    return fecha.isValid() && fecha >= Primera && fecha <= Ultima ? fecha : QDate();
}

void TkqCajaFecha::Poner(QDate fecha, QTime hora)
{
    if (!FConHora)
        hora = QTime(0, 0);
    // A new time alone changes the value only while a date is held, as dateTime() is invalid
    // without one.
    const bool otraFecha = fecha != FFecha;
    const bool otroValor = otraFecha || (fecha.isValid() && hora != FHora);
    FFecha = fecha;
    FHora = hora;
    if (text() != TextoDeFecha())
        setText(TextoDeFecha());
    // Putting any date, even the one already held, ends a rejection.
    Marcar(false);
    if (otraFecha)
        emit dateChanged(FFecha);
    if (otroValor)
        emit dateTimeChanged(dateTime());
}

void TkqCajaFecha::setDate(QDate fecha)
{
    Poner(fecha, FHora);
}

void TkqCajaFecha::setDateTime(const QDateTime &valor)
{
    if (valor.isValid())
        Poner(valor.date(), valor.time());
    else
        Poner(QDate(), FHora);
}

void TkqCajaFecha::Marcar(bool marcada)
{
    if (marcada == FMarcada)
        return;
    FMarcada = marcada;
    MarcarTextoRechazado(this, marcada);
}

bool TkqCajaFecha::TomarTexto()
{
    // Nothing typed: the date held stands, whatever its year.
    if (!EdicionRetenida())
        return true;
    // Checked before Leer, so an emptied box that may hold no date loses its date instead of being
    // marked.
    if (FSinFechaPermitida && text().trimmed().isEmpty()) {
        Poner(QDate(), FHora);
        return true;
    }
    const QDate fecha = Leer(text());
    if (!fecha.isValid()) {
        Marcar(true);
        return false;
    }
    Poner(fecha, FHora);
    return true;
}

void TkqCajaFecha::TomarEdicion()
{
    if (TomarTexto())
        return;
    // Two messages: an empty box that must hold a date, and text that is no date within
    // Primera..Ultima.
    if (text().trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("El campo %1 no puede quedar vacío").arg(NombreCaja(this)));
    throw EDatabaseError(QStringLiteral("'%1' no es una fecha válida para el campo %2").arg(text(), NombreCaja(this)));
}

bool TkqCajaFecha::SaltarSeparador(const QString &tecleado)
{
    const QString texto = text();
    const int cursor = cursorPosition();
    // Only a lone separator, typed with nothing selected just before a separator already in the
    // text, steps over it; any other key is typed as usual.
    if (tecleado.size() != 1 || !EsSeparador(tecleado.at(0)) || hasSelectedText() || cursor >= texto.size()
        || !EsSeparador(texto.at(cursor)))
        return false;
    // The separator typed takes the place of the one there.
    setSelection(cursor, 1);
    insert(tecleado);
    // One character replaced by one keeps the old text's positions valid. From 05/03/2026 with the
    // cursor after 05, typing / leaves 03 selected.
    int fin = cursor + 1;
    while (fin < texto.size() && !EsSeparador(texto.at(fin)))
        ++fin;
    setSelection(cursor + 1, fin - cursor - 1);
    return true;
}

void TkqCajaFecha::Paso(int pasos)
{
    // Separators before the cursor tell the part: none is the day, one the month, two the year.
    int parte = 0;
    const QString antes = text().left(cursorPosition());
    for (const QChar c : antes)
        if (EsSeparador(c))
            ++parte;
    // Typed text is taken first, so the step starts from it; text that is no date stays marked and
    // nothing steps.
    if (!TomarTexto())
        return;
    QDate fecha = QDate::currentDate();
    // Without a date the box gets today, unstepped. QDate clamps the day, so 31/01 plus a month is
    // the last day of February. A result outside Primera..Ultima is dropped.
    if (FFecha.isValid())
        fecha = parte == 0 ? FFecha.addDays(pasos) : parte == 1 ? FFecha.addMonths(pasos) : FFecha.addYears(pasos);
    if (fecha.isValid() && fecha >= Primera && fecha <= Ultima)
        Poner(fecha, FHora);
    // The day, month or year stepped stays selected, to be stepped again or typed over.
    const QString texto = text();
    int desde = 0;
    // The part is found again in the rewritten text. In 05/04/2026 with parte 1, desde is 3 and
    // hasta 5, selecting 04.
    for (int i = 0; i < texto.size() && parte > 0; ++i)
        if (EsSeparador(texto.at(i)) && --parte == 0)
            desde = i + 1;
    int hasta = desde;
    while (hasta < texto.size() && !EsSeparador(texto.at(hasta)))
        ++hasta;
    setSelection(desde, hasta - desde);
}

void TkqCajaFecha::keyPressEvent(QKeyEvent *evento)
{
    const Qt::KeyboardModifiers mods = evento->modifiers() & ~Qt::KeypadModifier;
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Taken, and left to the form as a line edit leaves it.
        TomarTexto();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (mods == Qt::NoModifier) {
            Paso(evento->key() == Qt::Key_Up ? 1 : -1);
            evento->accept();
            return;
        }
        if (mods == Qt::AltModifier && evento->key() == Qt::Key_Down) {
            AbrirCalendario();
            evento->accept();
            return;
        }
        break;
    case Qt::Key_F4:
        AbrirCalendario();
        evento->accept();
        return;
    default:
        // Shift is let through, as some keyboards need it for a separator.
        if ((mods & ~Qt::ShiftModifier) == Qt::NoModifier && SaltarSeparador(evento->text())) {
            evento->accept();
            return;
        }
        break;
    }
    QLineEdit::keyPressEvent(evento);
}

void TkqCajaFecha::focusOutEvent(QFocusEvent *evento)
{
    // A menu or the calendar opening over the box does not leave it.
    if (evento->reason() != Qt::PopupFocusReason)
        TomarTexto();
    QLineEdit::focusOutEvent(evento);
}

void TkqCajaFecha::hideEvent(QHideEvent *evento)
{
    // Another tab chosen while the cursor is here.
    if (hasFocus())
        TomarTexto();
    QLineEdit::hideEvent(evento);
}

QCalendarWidget *TkqCajaFecha::calendarWidget()
{
    if (FCalendario)
        return FCalendario;
    // Built once; the pop-up is a child of the box and is deleted with it.
    FEmergente = new TEmergenteCalendario(this);
    FCalendario = new QCalendarWidget(FEmergente);
    FCalendario->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    FCalendario->setFirstDayOfWeek(Qt::Monday);
    FCalendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    FCalendario->setDateRange(Primera, Ultima);
    auto *l = new QVBoxLayout(FEmergente);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(FCalendario);
    // A click, Enter or a double-click on a day picks it through Poner; the pop-up hides and the
    // box takes the focus back.
    const auto elegir = [this](QDate fecha) {
        FEmergente->hide();
        Poner(fecha, FHora);
        setFocus(Qt::PopupFocusReason);
    };
    connect(FCalendario, &QCalendarWidget::clicked, this, elegir);
    connect(FCalendario, &QCalendarWidget::activated, this, elegir);
    return FCalendario;
}

void TkqCajaFecha::AbrirCalendario()
{
    if (!isEnabled() || isReadOnly())
        return;
    calendarWidget();
    // The date shown; typed text that is no date opens on the date held.
    QDate fecha = Leer(text());
    // An empty box opens on today even while a date is held.
    if (!fecha.isValid())
        fecha = FFecha.isValid() && !text().trimmed().isEmpty() ? FFecha : QDate::currentDate();
    {
        // Blocked so that moving the calendar to this date reaches no connected slot.
        const QSignalBlocker callado(FCalendario);
        FCalendario->setSelectedDate(fecha);
        FCalendario->setCurrentPage(fecha.year(), fecha.month());
    }
    const QSize tamano = FEmergente->sizeHint();
    QPoint punto = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect zona = s->availableGeometry();
        // The pop-up opens under the box, above it when it would pass the screen's bottom, and is
        // kept within the screen's width.
        if (punto.y() + tamano.height() > zona.bottom())
            punto.setY(mapToGlobal(QPoint(0, 0)).y() - tamano.height());
        punto.setX(qBound(zona.left(), punto.x(), zona.right() - tamano.width()));
    }
    FEmergente->resize(tamano);
    FEmergente->move(punto);
    FEmergente->show();
    FCalendario->setFocus(Qt::PopupFocusReason);
}

QSize TkqCajaFecha::sizeHint() const
{
    // Room for a whole date and the calendar button.
    QSize s = QLineEdit::sizeHint();
    // The sample is one digit wider than a date, as margin; 40 pixels leave room for the calendar
    // button and the frame.
    s.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 40);
    return s;
}

QSize TkqCajaFecha::minimumSizeHint() const
{
    return sizeHint();
}
