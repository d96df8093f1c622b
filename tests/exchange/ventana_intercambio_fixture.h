#pragma once
// The count-sheet window, active, with the exchange wired in (its export,
// import, layout and archive commands), on both engines; its tabs reached
// by a click on the tab bar.
#include "counts/ventana_fixture.h"
#include "exchange/conexion.h"

#include <QTabBar>

namespace ventanaintercambio {

class VentanaConIntercambio : public ventanatest::VentanaActiva {
protected:
    void SetUp() override {
        exchange::conectaPlanilla();
        ventanatest::VentanaActiva::SetUp();
    }
    // A click on tab `i` of SSTab1 (0 the grid, 1 the interfaces tab).
    void pestana(int i) {
        QTabBar* barra = w_->SSTab1()->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(i).center());
        ASSERT_EQ(w_->SSTab1()->currentIndex(), i);
    }
};

} // namespace ventanaintercambio
