#pragma once

#include <QString>

// Who is working: set once by a successful login, read by every rights check.
struct TCurrentUser
{
    QString UserName; // as stored in tb_User
    QString RealName;
    QString Power; // "管理员" or "普通用户"
};

const TCurrentUser &CurrentUser();

// Records the logged-in user; later calls are ignored (answer false).
bool SetCurrentUser(const TCurrentUser &user);

// Administrator-only actions compare the power with "管理员" exactly.
bool CurrentUserIsAdministrator();

// Tests start each case with nobody logged in.
void ClearCurrentUser();
