// Resource ids of the Windows program (velmora.rc and the backend).
#pragma once
#define IDB_SPLASH 103
#define IDD_SPLASH 104
#define IDI_VELMORA 105
