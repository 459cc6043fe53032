# Source lists of the two libraries. Files that need no widgets go to the core.

set(TAVRIN_CORE_SOURCES
    src/config/AppPaths.cpp
    src/config/Clock.cpp
    src/config/IniHelper.cpp
    src/store/ADOHelper.cpp
    src/store/Messages.cpp
    src/store/Schema.cpp
    src/delivery/DeliveryNumber.cpp
    src/delivery/Money.cpp
    src/maintenance/LanguageHelper.cpp
    src/users/CurrentUser.cpp
    src/users/PasswordHash.cpp
)

set(TAVRIN_GUI_SOURCES
    src/app/TApplication.cpp
    src/app/WidgetPrompts.cpp
    src/app/ufrmMain.cpp
    src/maintenance/ApplyLanguage.cpp
    src/store/ComboHelper.cpp
)

set(TAVRIN_SHIPPED_FILES
    data/Config.ini
    data/Language/简体中文.ini
)

set(TAVRIN_RESOURCE_FILES
    resources/icons/tavrin.svg
)
