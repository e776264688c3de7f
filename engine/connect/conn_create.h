// What every connector create function does: make the connector, append it to the controller's
// connectors (which own it) and give it its position as its index.
#pragma once

#include "sim_ctrl.h"

#include <memory>

template <class Conn> Conn *CreateConn(CSimCtrl &ctrl)
{
    auto conn = std::make_unique<Conn>();
    Conn *raw = conn.get();
    raw->SetIndex(ctrl.AppendConn(std::move(conn)));
    return raw;
}
