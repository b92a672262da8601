#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;

// Keeps a box's number whole to the eye, whoever sets it: a value wider than
// the box is shown in a smaller font, down to the smallest the boxes take;
// one wider still shows a mark at the box's right end that more follows,
// and the whole value as the box's tooltip. A value that fits is shown as
// in any other box. The mark stands aside while the box has the focus, as
// the text then scrolls with the cursor.
class FittingBox final : public QObject {
    Q_OBJECT

public:
    static void apply(QLineEdit* box);
    // The mark's text.
    static constexpr char16_t More = u'\u2026';

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FittingBox(QLineEdit* box);
    void refit();
    void placeMark();

    QLineEdit* m_box;
    QLabel* m_mark;
    QString m_ownToolTip;
    bool m_cut = false;
};
