#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// A barcode scanner at the day book: it types the receipt number's digits
// and Enter. While the window is active and no box that takes text has the
// focus, digits typed anywhere in it are gathered (and kept from the lists,
// which would search by them) and Enter hands them over as one scan; any
// other key lets them go.
class ScanReader : public QObject {
    Q_OBJECT

public:
    explicit ScanReader(QWidget* window);
    ~ScanReader() override;

signals:
    void scanned(const QString& digits);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takesText(const QWidget* focus) const;

    QPointer<QWidget> m_window;
    QString m_digits;
};
