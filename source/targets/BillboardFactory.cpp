/*
 * Picks the sprite class for a target type: path types are tested first, then Gag and BonusFlying,
 * and every other type gets a plain BillboardSprite.
 */
#include "targets/BillboardFactory.h"

#include "targets/BonusObject.h"
#include "targets/MovingBillbSprite.h"
#include "targets/TargetKinds.h"

BillboardSprite* MakeBillboardOfType(uint32_t type)
{
    if (IsPathType(type)) return new MovingBillbSprite;
    if (type == Gag) return new StayingBillboardSprite;
    if (type == BonusFlying) return new BonusObject;
    return new BillboardSprite;
}
