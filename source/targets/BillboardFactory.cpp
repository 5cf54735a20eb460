#include "targets/BillboardFactory.h"

#include "targets/MovingBillbSprite.h"
#include "targets/TargetKinds.h"

BillboardSprite* MakeBillboardOfType(uint32_t type)
{
    if (IsPathType(type)) return new MovingBillbSprite;
    if (type == Gag) return new StayingBillboardSprite;
    return new BillboardSprite;
}
