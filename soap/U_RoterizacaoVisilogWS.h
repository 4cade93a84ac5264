#pragma once

// Route planning. The unit registers its port type as the module loads; the type below only keys
// that entry.
namespace U_RoterizacaoVisilogWS {

struct VisiLog_Rotas_PRO_WSSoap {};

}  // namespace U_RoterizacaoVisilogWS
