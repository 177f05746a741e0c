// The order a group's checks run in, derived at compile time from what
// each check reads: the rules its row names as "after". A check runs after
// every check of those rules in its group; otherwise rows keep their order.
#pragma once

#include <cstddef>
#include <initializer_list>

// Rules that one check may read.
constexpr std::size_t kMostAfter = 8;

struct AfterList {
  std::size_t rules[kMostAfter];
  std::size_t count;
};

// Never defined: a list too long stops the compile where it is named.
void AfterListTooLong();

template <class Id>
constexpr AfterList After(std::initializer_list<Id> ids) {
  AfterList list{};
  for (Id id : ids) {
    if (list.count == kMostAfter) AfterListTooLong();
    list.rules[list.count++] = static_cast<std::size_t>(id);
  }
  return list;
}

// A check as the ordering sees it. Groups of one stage run in the walk's
// order, each when it meets its lines, so a check of one may read the
// others' findings of the lines before.
struct OrderRow {
  std::size_t rule;
  int group;
  int stage;
  AfterList after;
};

template <std::size_t N>
struct GroupOrder {
  std::size_t rows[N];  // the group's rows, as indexes of the table, in run order
  std::size_t count;
  bool cycle;  // the group's rows name each other round: no order is left
};

// The rows of `group` in the order they run in.
template <std::size_t N>
constexpr GroupOrder<N> DeriveGroupOrder(const OrderRow (&rows)[N], int group) {
  GroupOrder<N> order{};
  bool placed[N] = {};
  std::size_t left = 0;
  for (const OrderRow& row : rows) left += row.group == group;
  while (left != 0) {
    std::size_t next = N;
    for (std::size_t i = 0; i < N && next == N; ++i) {
      if (rows[i].group != group || placed[i]) continue;
      bool ready = true;
      for (std::size_t a = 0; a < rows[i].after.count && ready; ++a) {
        for (std::size_t k = 0; k < N && ready; ++k) {
          ready = k == i || placed[k] || rows[k].group != group || rows[k].rule != rows[i].after.rules[a];
        }
      }
      if (ready) next = i;
    }
    if (next == N) {
      order.cycle = true;
      return order;
    }
    placed[next] = true;
    order.rows[order.count++] = next;
    --left;
  }
  return order;
}

// Whether every rule a row names is found before the row runs: by a check
// of an earlier stage, of its own group, or of another group of the walk's
// stage; or, for a rule no check reports, by the reader, whose failure is
// explained at failureStage.
template <std::size_t N>
constexpr bool AfterIsEarlier(const OrderRow (&rows)[N], int walkStage, int failureStage) {
  for (const OrderRow& row : rows) {
    for (std::size_t a = 0; a < row.after.count; ++a) {
      bool checked = false;
      for (const OrderRow& other : rows) {
        if (other.rule != row.after.rules[a]) continue;
        checked = true;
        if (other.stage > row.stage) return false;
        if (other.stage == row.stage && other.group != row.group && row.stage != walkStage) return false;
      }
      if (!checked && row.stage <= failureStage) return false;
    }
  }
  return true;
}
