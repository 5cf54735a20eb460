#pragma once
// Groups of billboards: the targets of one group come out together, as a wave. A group also names the game
// modes it is meant for (its focus list). Groups never own their members.
#include <climits>
#include <cstdint>
#include <vector>

class BillboardSprite;

class BillboardGroup {
  public:
    virtual ~BillboardGroup() = default;

    // Appends when not yet a member; true when appended.
    bool Add(BillboardSprite* billboard);
    // Removes a member and, when asked, deletes it; false when it was no member.
    bool Remove(BillboardSprite* billboard, bool destroy);
    void AddFocus(uint32_t mode);
    bool HasFocus(uint32_t mode) const;
    // True when the focus list is empty or names the Normal mode.
    bool IsForNormalPlay() const;

    const std::vector<BillboardSprite*>& Members() const { return mMembers; }
    const std::vector<uint32_t>& Focus() const { return mFocus; }

  protected:
    std::vector<BillboardSprite*> mMembers;
    std::vector<uint32_t> mFocus;
};

// The groups a level creates: they also have a horizontal position, the average of their members' centres,
// by which the game orders its scenes.
class BillboardPlayGroup : public BillboardGroup {
  public:
    // The whole-number average of the members' horizontal centres (0x7FFFFFFF without members).
    void ComputePosition();

    int32_t mPosition = INT32_MAX;
};
