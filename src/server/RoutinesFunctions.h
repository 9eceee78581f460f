#pragma once
// Scalar functions of the embedded server, registered on every SQLite connection so that
// statements written for the site's SQL Server run unchanged (after the dialect drops
// the database qualifiers):
//   GETDATE()                        the server clock, local time "yyyy-MM-dd hh:mm:ss"
//   NEWID()                          a new GUID "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"
//   ISNULL(a, b)                     a unless it is null, else b
//   LEN(s)                           characters of s without trailing blanks
//   JustTheDate(d)                   the date part at midnight "yyyy-MM-dd 00:00:00"
//   JustTheTime(d)                   the time part on the base date "1900-01-01 hh:mm:ss"
//   fnkv_GetUniqueID(guid)           the 22-character row key of that GUID
//   fnkv_EncryptPassword(password)   the stored (Argon2id) form of a password
//   fnkv_CheckPassword(user, pw)     1 when pw is the user's current password, else 0
//   fnkv_PersonHasOffenseAccess(offenseNo, perNo)
//                                    1: the embedded site keeps no per-offense
//                                    restrictions, so every employee may see every
//                                    offense the program lists
//   fnkv_GetSCAAPCodeFromFBICode(code)
//                                    the country code the site maps that FBI code to in
//                                    SharedINI group "SCAAPCountryCodes" (name = FBI
//                                    code), else the code itself trimmed and upper case
// Dates given as null or unreadable text give null.
struct sqlite3;

namespace Routines {
void registerFunctions(sqlite3* handle);
}
