#include "core/exchange/IMEXPDLL.h"

clsFormatDll::clsFormatDll() = default;

clsFormatDll::~clsFormatDll() { EndExport(); }

void clsFormatDll::ClearAttributeCache() {
    m_pCachedFeature = nullptr;
    m_strCachedTable.clear();
    m_nLastAreaID = 0x7FFFFFFF;
}

void clsFormatDll::BeginExport() {
    // A transfer begun over an open one starts afresh; what the old one handed out goes.
    EndExport();
    m_pIterators = std::make_unique<ItemList>();
    m_pWalks = std::make_unique<ItemList>();
    m_pAttributes = std::make_unique<std::vector<std::string>>();
    m_nState = TRANSFER_WRITING;
}

void clsFormatDll::EndExport() {
    ClearAttributeCache();
    m_pAttributes.reset();
    m_pIterators.reset();
    m_pWalks.reset();
    m_nState = TRANSFER_NONE;
}

clsFormatDll* GetFormatDll() {
    static clsFormatDll transfer;
    return &transfer;
}
