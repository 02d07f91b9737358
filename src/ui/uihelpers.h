#pragma once
// The two things every widget of the program asks for: a text from the
// catalogue and the one font family it is drawn in.

#include "ui/textcatalogue.h"

#include <QFont>
#include <QString>

namespace ui {

inline QString text(const char *key)
{
    return CTextCatalogue::Instance().GetText(key);
}

inline QFont calibri(int points, bool bold = false)
{
    QFont font(QStringLiteral("Calibri"), points);
    font.setBold(bold);
    return font;
}

} // namespace ui
