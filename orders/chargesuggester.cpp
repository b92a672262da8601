#include "chargesuggester.h"

#include "boxtext.h"
#include "chargesuggestion.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

ChargeSuggester::ChargeSuggester(const Controls& controls, const QList<CountBox>& counts, QObject* parent)
    : QObject(parent), m_controls(controls), m_counts(counts)
{
    // Only what the operator does moves the charges: the screen's own
    // filling of the boxes (a shown order, Add's zeros) is no typing.
    for (const CountBox& count : m_counts)
        connect(count.box, &QLineEdit::textEdited, this, &ChargeSuggester::suggest);
    connect(m_controls.express, &QCheckBox::clicked, this, &ChargeSuggester::suggest);
    connect(m_controls.discount, &QLineEdit::textEdited, this, &ChargeSuggester::suggest);
    connect(m_controls.charges, &QLineEdit::textEdited, this, &ChargeSuggester::chargesEdited);
    stop();
}

void ChargeSuggester::start(std::optional<PriceList> list, ChargeRounding rounding)
{
    m_list = list && !list->isEmpty() ? std::move(list) : std::nullopt;
    m_rounding = rounding;
    m_chargesOfOwn = false;
    m_controls.express->setChecked(false);
    m_controls.discount->clear();
    for (QWidget* aid : {static_cast<QWidget*>(m_controls.express), static_cast<QWidget*>(m_controls.discountCaption),
                         static_cast<QWidget*>(m_controls.discount)})
        aid->setVisible(m_list.has_value());
}

void ChargeSuggester::stop()
{
    start(std::nullopt, ChargeRounding::Paisa);
}

void ChargeSuggester::chargesEdited(const QString& text)
{
    // An emptied box is no charge of the operator's: the next count typed
    // fills it again. Emptying it fills nothing at once, so that a charge
    // typed over the suggestion is not mixed into it.
    m_chargesOfOwn = !text.isEmpty();
}

void ChargeSuggester::suggest()
{
    if (!m_list || m_chargesOfOwn)
        return;
    QList<ChargeSuggestion::TypedCount> counts;
    for (const CountBox& count : m_counts)
        counts << ChargeSuggestion::TypedCount{count.item, count.box->text()};
    const std::optional<Amount> charge =
        ChargeSuggestion::forTypedCounts(*m_list, counts, m_controls.express->isChecked(), m_controls.discount->text(),
                                         m_rounding);
    // A discount that is no percentage, or a charge out of range, leaves the
    // box empty: Update then asks for the charges.
    BoxText::show(m_controls.charges, charge ? charge->toText() : QString());
}
