/*
 * Drives window subclassing through real Qt wheel events and sent messages. clsMW is put on grids
 * and scroll bars to turn a wheel message into a scroll of one line, while Registro records which
 * messages its handler sees. A window has to be subclassed before messages can be watched on it.
 * Errors are reported through the scripted port, so a test queues its answer before the call that
 * causes the report and compares title and text afterwards.
 */
#include "cmdbar/ruedaraton.h"
#include "platform/controls/control.h"
#include "platform/controls/flexgridview.h"
#include "support/scripted_ui.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace cmdbar;

namespace {

// Sends a vertical wheel turn, where 120 is one notch and a negative delta turns towards the user.
// sendEvent returns after delivery, so callers can read the scroll position at once.
void rueda(QWidget* w, int delta) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// A subclassing class whose one handler records what reaches it.
class Registro : public Subclase {
public:
    QString nombreClase() const override { return QStringLiteral("clsMW"); }
    // Ordinals count from the end of this table: 1 is the last entry, the handler m, and 2 is the
    // callback cb. Adding an entry at the end would shift the numbers the tests pass.
    std::vector<Metodo> tablaMetodos() override {
        Metodo m;
        m.handler = [this](bool before, bool& handled, qintptr& result, QWidget*, int msg, qintptr, qintptr, qintptr& user) {
            vistos.push_back({before, msg});
            // The value belongs to the subclassed window and outlives the call, so it counts
            // handler runs from the start value given to ssc_Subclass.
            user += 1;
            if (msg == tragar)
                handled = true;
            result = 7;
        };
        Metodo cb;
        cb.callback = [](const std::vector<qintptr>& a) { return a.empty() ? 0 : a[0] * 2; };
        return {cb, m};
    }
    std::vector<std::pair<bool, int>> vistos;
    // -2 matches no message sent here, so by default the handler takes nothing.
    int tragar = -2;
};

QStringList textos(const ui::ScriptedPort& p) {
    QStringList out;
    for (const ui::Shown& s : p.messages())
        out << s.title + QStringLiteral(" | ") + s.text;
    return out;
}

} // namespace

TEST(MouseWheel, OneLinePerWheelMessageForGridsAndScrollBars) {
    testsupport::ScriptedUi ui;
    ctl::FlexGridView grid;
    grid.grid().setRows(60);
    grid.resize(300, 200);
    grid.show();
    QScrollBar horizontal(Qt::Horizontal);
    horizontal.setRange(0, 100);
    // datos gets a child bar to scroll and datosSinBarra has none. The latter and otraClase are
    // sent no wheel turn; they only have to be accepted, which brings the active windows to five.
    QWidget datos, datosSinBarra, otraClase;
    ctl::setTypeName(&datos, QStringLiteral("DataGrid"));
    ctl::setTypeName(&datosSinBarra, QStringLiteral("DataGrid"));
    auto* split = new QScrollBar(Qt::Vertical, &datos);
    split->setObjectName(QStringLiteral("DataGridSplitVScroll"));
    split->setRange(0, 100);
    otraClase.setProperty("wndClass", QStringLiteral("msflexgridwndclass"));   // differs only in case

    clsMW mw;
    for (QWidget* w : std::initializer_list<QWidget*>{&grid, &horizontal, &datos, &datosSinBarra, &otraClase})
        mw.InitMouseWheel(w);
    ui->answer(ui::OK);
    mw.InitMouseWheel(&grid);   // twice: reported, and still one line per message
    EXPECT_EQ(textos(*ui), QStringList{"Error in clsMW.ssc_Subclass | Window handle is already subclassed."});
    EXPECT_EQ(mw.ventanasActivas(), 5);

    QScrollBar* vbar = grid.verticalScrollBar();
    // Only the sign counts: -240, two notches, still moves one line forward, and 0 is treated as
    // backward. From 0 the positions run 1, 2, 1, 0.
    const struct {
        int delta;
        int paso;
    } casos[] = {{-240, 1}, {-120, 1}, {120, -1}, {0, -1}};
    for (const auto& c : casos) {
        const int g = vbar->value(), h = horizontal.value(), s = split->value();
        rueda(&grid, c.delta);
        rueda(&horizontal, c.delta);
        rueda(&datos, c.delta);
        EXPECT_EQ(vbar->value() - g, c.delta == 0 && g == 0 ? 0 : c.paso) << c.delta;
        EXPECT_EQ(horizontal.value() - h, h == 0 && c.paso < 0 ? 0 : c.paso) << c.delta;
        EXPECT_EQ(split->value() - s, s == 0 && c.paso < 0 ? 0 : c.paso) << c.delta;
    }
    // The grid's top row follows its scroll bar.
    EXPECT_EQ(grid.grid().TopRow(), vbar->value() + grid.grid().FixedRows());
    EXPECT_EQ(mw.zClassName(&horizontal), QStringLiteral("ThunderHScrollBar"));
    EXPECT_EQ(mw.zClassName(&grid), QStringLiteral("MSFlexGridWndClass"));
}

TEST(MouseWheel, ReleaseGivesTheWindowsTheirOwnHandlingBack) {
    testsupport::ScriptedUi ui;
    QScrollBar barra(Qt::Vertical);
    barra.setRange(0, 100);
    // One unit per line keeps the two kinds of handling apart: the filter gives 0 + 1 = 1, and the
    // bar's own three lines then give 1 + 3 = 4.
    barra.setSingleStep(1);
    {
        // The block ends the life of mw while barra still exists, which has to take the filter off
        // it.
        clsMW mw;
        mw.InitMouseWheel(&barra);
        rueda(&barra, -120);
        EXPECT_EQ(barra.value(), 1);
        auto* efimera = new QScrollBar(Qt::Vertical);
        mw.InitMouseWheel(efimera);
        delete efimera;   // the window's end drops its filter
        EXPECT_EQ(mw.ventanasActivas(), 1);
    }
    // Without the filter the scroll bar's own wheel handling (three lines) is back.
    rueda(&barra, -120);
    EXPECT_EQ(barra.value(), 4);
    EXPECT_TRUE(ui->messages().empty());
}

TEST(Subclassing, MessageTablesAndTheirReports) {
    testsupport::ScriptedUi ui;
    QWidget ventana;
    Registro r;
    ASSERT_TRUE(r.ssc_Subclass(&ventana, 10, 1));
    // Fills the table with 0x0401 to 0x0420. The last of them must still reach the handler, while
    // 0x0500, refused as entry 33, must not.
    for (int m = 1; m <= 32; ++m)
        r.ssc_WatchMsg(&ventana, 0x0400 + m, MSG_BEFORE);
    ui->answer(ui::OK);
    r.ssc_WatchMsg(&ventana, 0x0500, MSG_BEFORE);   // the 33rd
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].title, QStringLiteral("Error in clsMW.zAddMsg"));
    EXPECT_EQ(ui->messages()[0].text,
              QStringLiteral("Message table overflow. Either increase the value of Const MSG_ENTRIES or use "
                             "ALL_MESSAGES instead of specific message values."));
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(r.tabla(&ventana, MSG_BEFORE)->count, 32);
    SendMessage(&ventana, 0x0420, 0, 0);
    SendMessage(&ventana, 0x0500, 0, 0);
    EXPECT_EQ(r.vistos, (std::vector<std::pair<bool, int>>{{true, 0x0420}}));

    // A removed entry holds 0 and so selects WM_NULL; a missing one is reported.
    r.vistos.clear();
    ui->clear();
    r.ssc_UnwatchMsg(&ventana, 0x0401, MSG_BEFORE);
    ui->answer(ui::OK);
    // This message was not being watched in the after table, so its removal is reported, with the
    // number in hexadecimal.
    r.ssc_UnwatchMsg(&ventana, WM_MOUSEWHEEL, MSG_AFTER);
    SendMessage(&ventana, WM_NULL, 0, 0);
    EXPECT_EQ(r.vistos, (std::vector<std::pair<bool, int>>{{true, WM_NULL}}));
    EXPECT_EQ(textos(*ui), QStringList{"Error in clsMW.zDelMsg | Message &H20A not found in table."});

    // All messages, then one: that one alone; after the window's handling too.
    r.ssc_UnwatchMsg(&ventana, ALL_MESSAGES, MSG_BEFORE);
    r.ssc_WatchMsg(&ventana, ALL_MESSAGES, MSG_AFTER);
    r.ssc_WatchMsg(&ventana, 0x0600, MSG_AFTER);
    r.vistos.clear();
    r.tragar = -2;
    EXPECT_EQ(SendMessage(&ventana, 0x0600, 0, 0), 7);
    SendMessage(&ventana, 0x0601, 0, 0);
    EXPECT_EQ(r.vistos, (std::vector<std::pair<bool, int>>{{false, 0x0600}}));
    // The 10 given to ssc_Subclass plus one for each of the three messages that reached the
    // handler.
    EXPECT_EQ(r.ssc_GetUserValue(&ventana), 13);   // 0x0420, WM_NULL, 0x0600
    r.ssc_SetUserValue(&ventana, KIND_WINDOW, 40);
    EXPECT_EQ(r.ssc_GetUserValue(&ventana), 40);
}

TEST(Subclassing, RegistryReportsAndCallbacks) {
    testsupport::ScriptedUi ui;
    Registro r;
    QWidget ventana;
    // Eight of the calls below fail, and each report takes one answer.
    for (int i = 0; i < 8; ++i)
        ui->answer(ui::OK);
    EXPECT_FALSE(r.ssc_Subclass(nullptr, 0, 1));
    EXPECT_FALSE(r.ssc_Subclass(&ventana, 0, 5));
    r.ssc_WatchMsg(&ventana, 1, MSG_BEFORE);   // no registry yet
    EXPECT_EQ(r.scb_SetCallbackAddr(-1, 2), 0u);
    const quintptr a = r.scb_SetCallbackAddr(1, 2);
    EXPECT_NE(a, 0u);
    // The parameter count is now 4 instead of 1, but the ordinal decides which address is
    // returned.
    EXPECT_EQ(r.scb_SetCallbackAddr(4, 2), a);   // same ordinal, same address
    EXPECT_EQ(r.llamaCallback(a, {21}), 42);
    EXPECT_EQ(r.scb_SetCallbackAddr(0, 1), 0u);   // ordinal 1 is a handler, not a callback
    r.scb_Release(9);
    // KIND_HOOK is a known kind with nothing registered, while 7 is no kind at all, hence two
    // different texts.
    r.ssc_GetUserValue(&ventana, KIND_HOOK);
    r.ssc_GetUserValue(&ventana, 7);
    EXPECT_EQ(textos(*ui), (QStringList{
                               "Error in clsMW.ssc_Subclass | Invalid window handle.",
                               "Error in clsMW.ssc_Subclass | Callback method not found.",
                               "Error in clsMW.zMap_VFunction | Thunk hasn't been initialized.",
                               "Error in clsMW.scb_SetCallbackAddr | Invalid Parameter count.",
                               "Error in clsMW.scb_SetCallbackAddr | Callback address not found..",
                               "Error in clsMW.zMap_VFunction | Thunk type for ID of 9 does not exist.",
                               "Error in clsMW.zMap_VFunction | Thunk hasn't been initialized.",
                               "Error in clsMW.zMap_Vfunction | Invalid thunk type passed.",
                           }));
    // A handler that takes a message keeps it from the window; release from
    // inside a handler takes effect when the handler is done.
    ui->clear();
    ASSERT_TRUE(r.ssc_Subclass(&ventana, 0, 1));
    // Watched on both sides, but the handler takes 0x0700 in the before pass, so the after pass
    // does not run: one record, and its 7 is the result.
    r.ssc_WatchMsg(&ventana, 0x0700, MSG_BEFORE | MSG_AFTER);
    r.tragar = 0x0700;
    r.vistos.clear();
    EXPECT_EQ(SendMessage(&ventana, 0x0700, 0, 0), 7);
    EXPECT_EQ(r.vistos, (std::vector<std::pair<bool, int>>{{true, 0x0700}}));
    r.ssc_Release(&ventana);
    EXPECT_EQ(r.ventanasActivas(), 0);
    r.vistos.clear();
    SendMessage(&ventana, 0x0700, 0, 0);
    EXPECT_TRUE(r.vistos.empty());
    EXPECT_TRUE(ui->messages().empty());
}
