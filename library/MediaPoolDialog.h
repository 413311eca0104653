#pragma once
// The "Media Pool Database" dialog: the user browses every record of pool.dat, finds,
// plays, sends to the play list and deletes them. Main thread; modal over `owner`.
//
// Control numbers (kept as "controlId"): the report list PoolList 1010, the find box 1011,
// Find Next 1012 (the default button), Find All 1013, Select All 1014, Play 1015, Load 1016,
// Delete 1017, Close 1018.
class QWidget;

namespace PoolControl {
inline constexpr int List = 1010;
inline constexpr int FindBox = 1011;
inline constexpr int FindNext = 1012;
inline constexpr int FindAll = 1013;
inline constexpr int SelectAll = 1014;
inline constexpr int Play = 1015;
inline constexpr int Load = 1016;
inline constexpr int Delete = 1017;
inline constexpr int Close = 1018;
}  // namespace PoolControl

// The list's columns, in order.
enum PoolColumn { PoolNumber, PoolTitle, PoolArtist, PoolType, PoolDuration, PoolBpm, PoolGenre, PoolPath, PoolIndex };

// Opens the dialog and returns when it has closed. The sort column and direction are
// remembered in Settings (poolSortColumn, poolSortDirection: 1 ascending).
void mediaPoolDialog(QWidget* owner);
