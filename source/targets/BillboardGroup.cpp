/*
 * Keeps a group's members and focus modes in vectors without duplicates, found by linear search,
 * and computes a play group's horizontal position from its members' raw bounds.
 */
#include "targets/BillboardGroup.h"

#include <algorithm>

#include "targets/BillboardSprite.h"
#include "targets/TargetKinds.h"

bool BillboardGroup::Add(BillboardSprite* billboard)
{
    if (std::find(mMembers.begin(), mMembers.end(), billboard) != mMembers.end()) return false;
    mMembers.push_back(billboard);
    return true;
}

bool BillboardGroup::Remove(BillboardSprite* billboard, bool destroy)
{
    auto found = std::find(mMembers.begin(), mMembers.end(), billboard);
    if (found == mMembers.end()) return false;
    mMembers.erase(found);
    // The pointer is deleted only after it has left the vector, so the group never holds a freed
    // member.
    if (destroy) delete billboard;
    return true;
}

void BillboardGroup::AddFocus(uint32_t mode)
{
    if (!HasFocus(mode)) mFocus.push_back(mode);
}

bool BillboardGroup::HasFocus(uint32_t mode) const
{
    return std::find(mFocus.begin(), mFocus.end(), mode) != mFocus.end();
}

bool BillboardGroup::IsForNormalPlay() const
{
    return mFocus.empty() || HasFocus(ModeNormal);
}

void BillboardPlayGroup::ComputePosition()
{
    if (mMembers.empty()) {
        mPosition = INT32_MAX;
        return;
    }
    int64_t sum = 0;
    for (BillboardSprite* member : mMembers) {
        RECT bounds{};
        member->GetBoundsRaw(bounds);
        // Summed in 64 bits so that many wide coordinates cannot overflow; a member from 10 to 31
        // has its centre at 10 + 21 / 2 = 20.
        sum += bounds.left + (int64_t{bounds.right} - bounds.left) / 2;
    }
    // Integer division truncates, so centres of 20 and 25 give 22.
    mPosition = static_cast<int32_t>(sum / static_cast<int64_t>(mMembers.size()));
}
