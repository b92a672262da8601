#pragma once

#include <QStringList>

class Dialect;

// The program's own schema, stated once as numbered steps and rendered for
// each engine by its dialect. A database records the last step it has
// (SchemaVersion); an older one is brought up to date by the steps after it.
namespace SchemaSteps {
enum Step : int {
    ShopTables = 1,  // the shop's four tables and their indexes
    DayBook = 2,     // the status and payments of orders, and indexes on the orders they read by
    PriceList = 3,   // the shop's prices
    ShopSettings = 4,    // the shop's name, details, time zone and rounding, shared by its counters
    ReceiptsIssued = 5,  // the highest receipt number given out
    DayClose = 6,        // how each payment was made, the shop's own methods, and the closes of days
    PiecesAndMessages = 7,  // the rack place of a ready order, the notes of an order's garments, the messages sent
};
constexpr int Latest = PiecesAndMessages;

// A column a step adds to a table of an earlier step.
struct AddedColumn {
    QString table;
    QString column;
    QString declaration;  // what follows the name in ADD COLUMN
};

// The tables that the step makes, by name.
QStringList tablesOf(int step);
// The tables of the steps after that one, in the order of the steps.
QStringList tablesAfter(int step);
// Every table of every step: all that the program owns, the shop's four
// tables first.
QStringList allTables();
// The statements of the step on the dialect's engine. Every step after the
// first makes only what is missing, so that it also completes a database
// that holds part of it already.
QStringList statements(int step, const Dialect& dialect);
// The columns the step adds, each added only where it is missing; they are
// added before the step's statements run.
QList<AddedColumn> addedColumns(int step);
}  // namespace SchemaSteps
