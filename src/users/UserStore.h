#pragma once

#include "store/SqlListModel.h"
#include "users/CurrentUser.h"

#include <QString>
#include <QStringList>
#include <optional>

// The accounts of tb_User and who may change which of them.

namespace UserValues {
QString administrator(); // "管理员"
QString ordinaryUser();  // "普通用户"
QString active();        // "有效"
QString inactive();      // "失效"
QStringList powers();    // administrator first
QStringList states();    // active first
} // namespace UserValues

// The account named admin, in any letter case: the highest administrator.
bool IsChiefAdministratorName(const QString &userName);

// Only administrators add accounts.
bool MayAddUsers(const TCurrentUser &who);

// What the logged-in user may do to one listed account.
struct TUserRights
{
    bool powerAndStatus = false; // change its power and status
    bool update = false;         // change its personal name and password
    bool remove = false;         // delete it

    bool operator==(const TUserRights &) const = default;
};

// The chief administrator manages every account and of its own only the
// personal name and the password; other administrators manage every account
// but admin, their own included; an ordinary user changes the personal name
// and the password of the own account (its name compared exactly); any other
// power changes nothing.
TUserRights RightsOver(const TCurrentUser &who, const QString &userName);

// Whether an account with that user name / personal name exists, letter case ignored.
bool UserNameExists(const QString &userName);
bool RealNameExists(const QString &realName);
// Whether giving account id the personal name realName would make it another
// account's too, letter case ignored. Personal names record who made a note, so
// no two accounts may come to share one; a name an account already carries is
// kept even where an older file holds it twice.
bool RealNameClashes(qint64 id, const QString &realName);

struct TUserAccount
{
    qint64 id = 0;
    QString userName;
    QString realName;
    QString power;
    QString status;
};

// The stored account with that ID.
std::optional<TUserAccount> FindUser(qint64 id);

// Adds an account with the password stored as its hash (an empty password is
// allowed). False, and nothing written, when who may not add accounts, the
// power or status is not one of the known values, or the statement fails.
bool InsertUser(const TCurrentUser &who, const TUserAccount &account, const QString &password);

// Changes the account account.id: its personal name; its power and status
// where who may change them (else they stay as stored); its password when
// newPassword holds one (the empty text sets an empty password), else the
// stored one stays. The user name never changes. False when who may not change
// the account, it is gone, another account has that personal name, or the
// statement fails.
bool UpdateUser(const TCurrentUser &who, const TUserAccount &account,
                const std::optional<QString> &newPassword);

// Deletes the account with that ID; false when who may not, or nothing was deleted.
bool DeleteUser(const TCurrentUser &who, qint64 id);

// The accounts as the user window lists them, oldest first: "序号" (1, 2, 3 …),
// "ID", "用户名", "真实姓名", "用户权限", "状态". The password is not read.
class TUserListModel : public TSqlListModel
{
    Q_OBJECT
public:
    enum Column { ColNo, ColID, ColUserName, ColRealName, ColPower, ColStatus };

    explicit TUserListModel(QObject *parent = nullptr);

    // Reads the accounts again; false (the error shown, the old rows kept) when it fails.
    bool refresh();

    QString textAt(int row, int column) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
