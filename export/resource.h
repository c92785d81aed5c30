// Resource ids of the export library.
#pragma once

#define IDD_KPRQ 129
#define IDC_KPRQ_START 1113
#define IDC_KPRQ_END 1114
