#include "core/automation/OATRAVERSE.h"

#include "core/document/GRAF.h"

// (traverse: to be built)
IMapTraverse* NewMapTraverse(clsNetworkTrace* trace) {
    delete trace;
    return nullptr;
}
