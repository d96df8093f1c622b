#pragma once
// Installs a scripted UI port for one test; a dialog nobody scripted fails the test.
#include "platform/ui/scriptedport.h"

#include <gtest/gtest.h>

namespace testsupport {

class ScriptedUi {
public:
    ScriptedUi();
    ~ScriptedUi();
    ui::ScriptedPort& operator*() { return port_; }
    ui::ScriptedPort* operator->() { return &port_; }
    ui::ScriptedPort& port() { return port_; }

private:
    ui::ScriptedPort port_;
    ui::PortGuard guard_;
};

} // namespace testsupport
