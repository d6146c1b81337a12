// InitDynServices: fills the services table that every module receives.
#pragma once

#include "protocol/DynProtocol.h"

// Stores every slot into the table (the empty ones get functions that log and
// answer 0) and returns it.
s_DynServices* InitDynServices(s_DynServices* table);
