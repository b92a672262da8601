#include "customeroffer.h"

#include "fonts.h"
#include "valuerules.h"

#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>

namespace {
enum Column { NameColumn, AddressColumn, PhoneColumn, LastOrderColumn, Columns };

constexpr int OfferedRole = Qt::UserRole + 1;  // the customer's place in the offered list
}  // namespace

CustomerOffer::CustomerOffer(QLineEdit* phoneBox, Lookup lookup, QObject* parent)
    : QObject(parent),
      m_phoneBox(phoneBox),
      m_lookup(std::move(lookup)),
      m_completer(new QCompleter(this)),
      m_model(new QStandardItemModel(0, Columns, this))
{
    auto* view = new QTreeView;
    view->setObjectName(QStringLiteral("lstCustomers"));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));
    view->header()->hide();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_completer->setModel(m_model);
    m_completer->setPopup(view);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCompletionColumn(PhoneColumn);
    m_completer->setMaxVisibleItems(CustomerLookup::MostOffered);
    // The completer is the box's helper only, not the box's own completer:
    // that one would write the phone of every row the arrow keys pass into
    // the box, and the box keeps what the operator typed.
    m_completer->setWidget(phoneBox);

    connect(phoneBox, &QLineEdit::textEdited, this, &CustomerOffer::offerFor);
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& index) {
        const int place = index.siblingAtColumn(NameColumn).data(OfferedRole).toInt();
        if (!index.isValid() || place < 0 || place >= m_offered.size())
            return;
        const KnownCustomer customer = m_offered[place];
        hide();
        emit chosen(customer);
    });
}

QTreeView* CustomerOffer::popup() const
{
    return static_cast<QTreeView*>(m_completer->popup());
}

void CustomerOffer::setActive(bool active)
{
    m_active = active;
    if (!active)
        hide();
}

void CustomerOffer::offerFor(const QString& typed)
{
    if (!m_active || typed.trimmed().isEmpty()) {
        hide();
        return;
    }
    // The offer is a help, never in the way: a lookup that fails (the shop's
    // database busy or lost) offers nothing, and the typing goes on.
    const Result<QList<KnownCustomer>> found = m_lookup(typed);
    if (!found.ok() || found.value().isEmpty()) {
        hide();
        return;
    }
    m_offered = found.value();
    m_model->removeRows(0, m_model->rowCount());
    for (qsizetype place = 0; place < m_offered.size(); ++place) {
        const KnownCustomer& customer = m_offered[place];
        QList<QStandardItem*> row;
        for (const QString& text : {customer.name, customer.address, customer.phone, DateToText(customer.lastOrderDate)}) {
            auto* item = new QStandardItem(text);
            item->setEditable(false);
            row << item;
        }
        row[NameColumn]->setData(int(place), OfferedRole);
        m_model->appendRow(row);
    }

    QTreeView* view = popup();
    int width = 0;
    for (int column = 0; column < Columns; ++column) {
        view->resizeColumnToContents(column);
        width += view->columnWidth(column);
    }
    width += 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    m_completer->complete(QRect(0, 0, std::max(width, m_phoneBox->width()), m_phoneBox->height()));
    // No row is chosen until the operator goes to one: Enter or Tab in the
    // box goes on as without the list.
    view->selectionModel()->clear();
    view->setCurrentIndex(QModelIndex());
}

void CustomerOffer::hide()
{
    if (m_completer->popup()->isVisible())
        m_completer->popup()->hide();
    m_offered.clear();
}
