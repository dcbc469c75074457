#pragma once
// Every test of this folder runs inside one QApplication, made before the first test and
// destroyed after the last. Include this header from each test file that needs Qt.

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <memory>

namespace codalith::testing {

class QtApplicationEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    // The offscreen platform warns about every window feature it lacks (size hints, raise);
    // those lines say nothing about the program, so they are dropped.
    previousHandler_ = qInstallMessageHandler(&FilterMessage);
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override {
    app_.reset();
    qInstallMessageHandler(previousHandler_);
  }

 private:
  static void FilterMessage(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previousHandler_) previousHandler_(type, context, message);
  }

  static inline QtMessageHandler previousHandler_ = nullptr;
  std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment* const kQtApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace codalith::testing
