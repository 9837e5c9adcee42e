#pragma once

#include "frame/preferences/app_preferences.h"
#include "ui/records/insurance_edit_screen.h"
#include "support/fake_platform.h"
#include "support/repository_fixture.h"
#include "support/shell_parts_fixture.h"
#include "ui/common/screen_stack.h"
#include "ui/services/shell_services.h"

#include <QList>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace peld::test {

// A window with a screen stack over a real temporary database, and the services the
// record screens take, real ones in the temporary folder, with doubles for the platform.
// The preferences are the fixture's own (no store), so a test may switch the unit or the
// currency.
struct RecordScreenFixture : RepositoryFixture, FakePlatform {
    AppPreferences preferences;
    ShellPartsFixture live{*this};
    SettingsStore &settings = live.settings;
    QWidget window;
    ScreenStack *stack = new ScreenStack;
    QWidget *home = new QWidget;

    RecordScreenFixture()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(stack);
        stack->push(home);
        window.resize(900, 700);
        window.show();
    }

    ShellServices services()
    {
        return ShellServices(repo, clock, preferences, pickers(), live.parts(), &openInsuranceForVehicle);
    }

    // Pushes `screen` and lets its first deliveries arrive.
    template <typename S>
    S *open(S *screen)
    {
        stack->push(screen);
        settle(*db);
        return screen;
    }

    template <typename S>
    S *top() const
    {
        return qobject_cast<S *>(stack->top());
    }
};

} // namespace peld::test
