/*
 * Holds the logged-in user in one file-local value with a flag. SetCurrentUser fills it only while
 * the flag is clear, and ClearCurrentUser resets both fields.
 */
#include "users/CurrentUser.h"

namespace {
TCurrentUser g_user;
bool g_set = false;
} // namespace

const TCurrentUser &CurrentUser()
{
    return g_user;
}

bool SetCurrentUser(const TCurrentUser &user)
{
    if (g_set)
        return false;
    g_user = user;
    g_set = true;
    return true;
}

bool CurrentUserIsAdministrator()
{
    return g_user.Power == QStringLiteral("管理员");
}

void ClearCurrentUser()
{
    g_user = TCurrentUser();
    g_set = false;
}
