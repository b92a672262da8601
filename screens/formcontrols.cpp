/*
 * Creates and sets up the labels, boxes and option groups of the record screens, and fills boxes
 * from a record set. Each new widget is a child of the form passed in, which deletes it, so
 * callers hold the returned pointers without owning them. Object names come from the caller and
 * are read as Latin-1.
 */
#include "formcontrols.h"

#include "boxtext.h"
#include "fonts.h"
#include "pictures.h"
#include "recordset.h"
#include "theme.h"
#include "typinglimit.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

QLabel* FormControls::caption(QWidget* form, const QString& text, const char* name, const QRect& place,
                              CaptionColour colour)
{
    // A label without a buddy draws every "&" as it stands, so "A && B" must be reduced to "A & B"
    // here. The replacement works on a copy, as the caller's text is const.
    auto* label = new QLabel(QString(text).replace(QLatin1String("&&"), QLatin1String("&")), form);
    label->setObjectName(QLatin1String(name));
    label->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, true));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setGeometry(place);
    if (colour == CaptionColour::Red)
        label->setStyleSheet(QStringLiteral("color: %1").arg(Theme::RedCaption.name()));
    return label;
}

QLabel* FormControls::hint(QWidget* form, const QString& text, const char* name, const QRect& place)
{
    auto* label = new QLabel(text, form);
    label->setObjectName(QLatin1String(name));
    label->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setGeometry(place);
    return label;
}

QLineEdit* FormControls::box(QWidget* form, const char* name, const QRect& place, int maxLength)
{
    auto* edit = new QLineEdit(form);
    edit->setObjectName(QLatin1String(name));
    BoxText::takeAnyLength(edit);
    // Zero or a negative length leaves typing unlimited.
    if (maxLength > 0)
        TypingLimit::apply(edit, maxLength);
    edit->setGeometry(place);
    return edit;
}

QLabel* FormControls::bandPicture(QWidget* form, const char* name, const QRect& place)
{
    auto* picture = new QLabel(form);
    picture->setObjectName(QLatin1String(name));
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setScaledContents(true);
    picture->setGeometry(place);
    // The picture is requested at the label's own size; scaled contents stretch it should the two
    // ever differ.
    picture->setPixmap(Pictures::bandPicture(place.size()));
    return picture;
}

void FormControls::groupOptions(QWidget* dialog, std::initializer_list<OptionPlace> options)
{
    const QFont bold = Fonts::sansSerif(Fonts::DefaultPointSize, true);
    // A button group is exclusive by default, which makes checking one option clear the others.
    // The dialog owns the group, but adding a button does not pass on its ownership.
    auto* group = new QButtonGroup(dialog);
    for (const auto& [option, name, place] : options) {
        option->setObjectName(QLatin1String(name));
        option->setFont(bold);
        option->setGeometry(place);
        group->addButton(option);
    }
}

void FormControls::chainTabOrder(const QList<QWidget*>& order)
{
    // Links neighbours from front to back, each call building on the one before; a list of fewer
    // than two widgets changes nothing.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

Outcome FormControls::showText(QLineEdit* box, const RecordSet& set, const QString& column)
{
    const Result<FieldValue> value = set.field(column);
    // On failure the box keeps the text it had, and the caller receives the error.
    if (!value.ok())
        return value.error();
    BoxText::show(box, value.value().toTextOrEmpty());
    return {};
}
