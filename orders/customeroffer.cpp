#include "customeroffer.h"

#include "fonts.h"
#include "valuerules.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

namespace {
enum Column { NameColumn, AddressColumn, PhoneColumn, LastOrderColumn, Columns };

constexpr int WindowMargin = 8;  // pixels kept free between the list and the window's edges
}  // namespace

CustomerOffer::CustomerOffer(QLineEdit* phoneBox, ConnectionOf connection, QObject* parent)
    : QObject(parent),
      m_phoneBox(phoneBox),
      m_connection(std::move(connection)),
      m_model(new QStandardItemModel(0, Columns, this)),
      m_list(new QTreeView(phoneBox->window()))
{
    m_list->setObjectName(QStringLiteral("lstCustomers"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every customer offered has a row of the list's height.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->header()->hide();
    m_list->header()->setStretchLastSection(false);
    m_list->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));
    // The typing stays in the phone box: the list never takes the focus,
    // the box's arrow keys move through it.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->hide();

    connect(phoneBox, &QLineEdit::textEdited, this, &CustomerOffer::offerFor);
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    phoneBox->installEventFilter(this);
}

void CustomerOffer::setActive(bool active)
{
    m_active = active;
    // Orders taken meanwhile, here or at another counter, are offered too.
    m_typing.clear();
    if (!active)
        hide();
}

bool CustomerOffer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_phoneBox || !m_list || !m_list->isVisible())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        hide();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int row = currentRow();
    switch (key->key()) {
    case Qt::Key_Down:
        goToRow(std::min(row + 1, int(m_offered.size()) - 1));
        return true;
    case Qt::Key_Up:
        goToRow(row - 1);  // above the first row: none
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row < 0) {
            hide();
            return false;
        }
        choose(row);
        return true;
    case Qt::Key_Tab:
        // Chosen or not, the Tab goes on to the next box.
        if (row >= 0)
            choose(row);
        else
            hide();
        return false;
    default:
        return false;
    }
}

void CustomerOffer::offerFor(const QString& typed)
{
    if (!m_active || !m_list || typed.trimmed().isEmpty()) {
        hide();
        return;
    }
    // The offer is a help, never in the way: a lookup that fails (the shop's
    // database busy or lost) offers nothing, and the typing goes on.
    const Result<QList<KnownCustomer>> found = m_typing.offerFor(m_connection(), typed);
    if (!found.ok() || found.value().isEmpty()) {
        hide();
        return;
    }
    m_offered = found.value();
    m_model->removeRows(0, m_model->rowCount());
    for (const KnownCustomer& customer : m_offered) {
        QList<QStandardItem*> row;
        for (const QString& text : {customer.name, customer.address, customer.phone, DateToText(customer.lastOrderDate)})
            row << new QStandardItem(text);
        m_model->appendRow(row);
    }
    placeList();
    // No row is gone to until the operator goes to one: Enter or Tab in the
    // box goes on as without the list.
    goToRow(-1);
}

// Under the phone box, as wide as its columns need, inside the window.
void CustomerOffer::placeList()
{
    QWidget* window = m_list->parentWidget();
    int width = 2 * m_list->frameWidth();
    for (int column = 0; column < Columns; ++column) {
        m_list->resizeColumnToContents(column);
        width += m_list->columnWidth(column);
    }
    width = std::clamp(width, m_phoneBox->width(), window->width() - 2 * WindowMargin);
    const QPoint below = m_phoneBox->mapTo(window, QPoint(0, m_phoneBox->height()));
    const int left = std::clamp(below.x(), WindowMargin, window->width() - WindowMargin - width);
    const int rows = std::min(int(m_offered.size()), CustomerLookup::MostOffered);
    const int height = 2 * m_list->frameWidth() + rows * m_list->sizeHintForRow(0);
    m_list->setGeometry(left, below.y(), width, std::min(height, window->height() - WindowMargin - below.y()));
    m_list->show();
    m_list->raise();
}

int CustomerOffer::currentRow() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CustomerOffer::goToRow(int row)
{
    if (row < 0) {
        m_list->selectionModel()->clear();
        m_list->setCurrentIndex(QModelIndex());
        m_list->scrollToTop();
        return;
    }
    const QModelIndex index = m_model->index(row, NameColumn);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

void CustomerOffer::choose(int row)
{
    if (row < 0 || row >= m_offered.size())
        return;
    const KnownCustomer customer = m_offered[row];
    hide();
    emit chosen(customer);
}

void CustomerOffer::hide()
{
    if (m_list)
        m_list->hide();
    m_offered.clear();
}
