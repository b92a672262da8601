#pragma once

#include <QPointer>
#include <QWidget>

#include <span>
#include <vector>

class ActiveLabel;
class frmPassword;
class QLabel;
class ShapeWidget;
class WindowDragHandler;

// The main menu, the hub every screen is reached from: nine entries in two
// columns, each a label on a green shape with a lighter shape that slides
// out from behind it, with a line describing the entry, while the mouse is
// over the label. A borderless window without a taskbar entry, dragged by
// its background. It deletes itself when closed.
class frmMain : public QWidget {
    Q_OBJECT

public:
    static constexpr int FormWidth = 8460;
    // Grown below both columns for the day book and the price list.
    static constexpr int FormHeight = 5865;

    explicit frmMain(QWidget* parent = nullptr);

    // A new menu, every entry at rest, shown in the middle of the screen.
    // The record screens' Back runs this.
    static frmMain* showFresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Entry;
    struct EntryControls {
        const Entry* design;
        ActiveLabel* label;
        ShapeWidget* still;
        ShapeWidget* moving;
        QLabel* description;
    };
    static std::span<const Entry> entries();

    void buildDecorations();
    void buildEntries();
    void buildLink();

    void EntryMouseMove(const EntryControls& entry);
    void FormMouseMove();
    void lblWWW_MouseMove();
    void lblWWW_Click();

    void lblCustomer_Click();
    void lblEmployee_Click();
    void lblExpend_Click();
    void lblAbout_Click();
    void lblMreport_Click();
    void lblPassword_Click();
    void lblExit_Click();
    void lblDayBook_Click();
    void lblPriceList_Click();

    // The menu closes itself for a record screen; any other close ends the
    // program, as nothing else would be left to return to.
    void closeForScreen();

    std::vector<EntryControls> m_entries;
    ActiveLabel* lblWWW = nullptr;
    QLabel* Label1 = nullptr;
    WindowDragHandler* m_dragHandler = nullptr;
    bool m_closingForScreen = false;
    QPointer<frmPassword> m_passwordDialog;
};
