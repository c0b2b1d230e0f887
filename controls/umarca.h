#pragma once
// The look of an editor left with text it could not take (a place that is
// no place, a date that is no date): red text on a pink ground, until the
// text is corrected.
class QLineEdit;

void MarcarTextoRechazado(QLineEdit *edit, bool marcado);
