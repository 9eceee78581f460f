#pragma once
// The program's data modules over the site the search finds, made as the start-up makes
// them: in the order given, through the application object (owned by it, published in
// their globals, each one's creation handler run). When the object goes, those still
// alive are freed in the reverse order, and their globals cleared.
//
//   DataModules modules(dtmAccess, dtmMastCfg, dtmVARDO, dtmSharedINI);
#include "desktop/Vardo.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <tuple>
#include <utility>

template <class... Module> class DataModules
{
public:
    explicit DataModules(Module*&... globals)
        : m_globals(globals...), m_modules{
                                     QPointer<QObject>(TKvApplication::Instance().CreateOwned(globals))...}
    {
    }
    ~DataModules()
    {
        for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
            delete it->data();
        std::apply([](auto&... global) { ((global = nullptr), ...); }, m_globals);
    }
    DataModules(const DataModules&) = delete;
    DataModules& operator=(const DataModules&) = delete;

private:
    std::tuple<Module*&...> m_globals;
    std::array<QPointer<QObject>, sizeof...(Module)> m_modules;
};
