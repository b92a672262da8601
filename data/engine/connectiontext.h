#pragma once

#include "dataerror.h"
#include "settings.h"

#include <QString>

// The ODBC connection texts made from the connection settings, and the
// reading of the report engine's one back into settings: KEY=value
// attributes joined by ";". A value that could be read as more than itself
// (it holds ";", "=" or a brace, or begins or ends with a blank) is written
// in braces with each "}" doubled, and read back without them, so that what
// is read is what the settings hold.
namespace ConnectionText {
// "DSN=" and the data source name, nothing else: what a connection opened
// from the settings is known by.
QString dataSourceText(const ConnectionSettings& settings);

// The report engine's connect setting: "UID=user;PWD=password;DSN=name",
// the user and password written by attributeValue.
QString reportText(const ConnectionSettings& settings);

// The settings of a report connect setting. A user or password in braces is
// read without them; one that is not begins at "UID=" or ";PWD=" and runs
// to the first ";PWD=" or the last ";DSN=" respectively, so that a password
// written by hand may hold ";" and "=". The data source is the rest.
// Refused with ReportError::ConnectionTextRefused; the description never
// repeats the text, which holds the password.
Result<ConnectionSettings> readReportText(const QString& text);

// The text Qt's ODBC driver opens the settings' data source with: the data
// source name, then the user and password as attributes. Settings the
// database driver could not read as they are (a data source name or user
// with characters ODBC reserves; a password with ";" for a driver that
// reads no braces) are refused with ErrorNumber::InvalidArgument, never
// passed on as further attributes.
Result<QString> driverText(const ConnectionSettings& settings, bool driverReadsBraces);

// One value as a connection text holds it: as it is when it cannot be
// mistaken for more attributes, else in braces with each "}" doubled.
QString attributeValue(const QString& value);
}  // namespace ConnectionText
