// Darwin's <AvailabilityMacros.h>: GoogleTest's headers include it on macOS and use none of its names
// (see darwin_names.h, which defines the deployment-target macro itself).
#pragma once
