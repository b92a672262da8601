#pragma once

#include <QString>

// Removes leading and trailing blanks (spaces) only: a typed text is
// "trimmed" by this rule wherever the program trims, tabs and other
// characters staying as typed.
inline QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}
