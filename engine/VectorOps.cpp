#include "VectorOps.h"

VectorStatus vectorInit()
{
    return vectorOk;
}
