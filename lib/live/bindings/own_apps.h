#pragma once

#include <memory>

#include "lib/desktop/app.h"

class Window;

// A program acts only on its own apps and windows: the apps that it launched or opened, those that run as it, and
// those where one of its tasks prints, as its Terminal. Of another's it reads what the window list shows, and each
// act raises SecurityError; the system's own code acts on any, as the user's keys, pointer and close box do.
namespace OwnApps {

bool may_act_on(const App& app);
// Raises SecurityError unless the code that runs now may act on it.
App& acted_on(App& app);
Window& acted_on(Window& window);
const std::shared_ptr<Window>& acted_on(const std::shared_ptr<Window>& window);
// The app that a program launched or opened is its own from now on.
const std::shared_ptr<App>& opened_by_asker(const std::shared_ptr<App>& app);
// Raises SecurityError where the app is another's to keep: one that another program launched or opened, or one in an
// open window that is not the asker's, and keeps the owner of one that is. Any other is the asker's from now on, as one
// it opened.
const std::shared_ptr<App>& taken_by_asker(const std::shared_ptr<App>& app);

} // namespace OwnApps
