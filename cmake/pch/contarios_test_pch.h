// The test programs' precompiled header: the program's, and GoogleTest.
#pragma once

#include "contarios_pch.h"

#include <QtCore/QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
