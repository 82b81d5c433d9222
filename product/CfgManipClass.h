// The COM class of the sample configuration server, "VantrelCfgManip.dll".
// Its DllRegisterServer writes the class's registration under this key of
// HKEY_LOCAL_MACHINE: the default value names the class, the subkey
// "InprocServer32" holds the DLL's path (default value) and its threading
// model; DllUnregisterServer removes the key again.
#pragma once

#define VANTREL_CFGMANIP_CLSID "{147E25C3-6B3E-43CA-9E18-AA048EF46576}"
#define VANTREL_CFGMANIP_CLASS_KEY "SOFTWARE\\Classes\\CLSID\\" VANTREL_CFGMANIP_CLSID
