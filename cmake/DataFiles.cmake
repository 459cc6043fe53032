# Files built into the program: the shipped data (copied into a new data folder)
# and the artwork of the windows.

set(TAVRIN_SHIPPED_FILES
    data/Config.ini
    data/Language/简体中文.ini
    data/Language/English.ini
    "data/Template/三等分（固定行数）.fr3"
    "data/Template/三等分（自适应行数）.fr3"
    "data/Template/二等分（固定行数）.fr3"
    "data/Template/二等分（自适应行数）.fr3"
    "data/Template/A4纸张（固定行数）.fr3"
    "data/Template/A4纸张（自适应行数）.fr3"
    "data/Template/三等分无明细.fr3"
)

set(TAVRIN_RESOURCE_FILES
    resources/icons/tavrin.svg
    resources/icons/edit.svg
    resources/icons/history.svg
    resources/icons/folder.svg
    resources/icons/refresh.svg
    resources/login/background.svg
    resources/login/panel.svg
    resources/login/login.svg
    resources/login/close.svg
    resources/skin.qss
)
