// Notifications to the application (MSG_XFERREADY, MSG_CLOSEDSREQ,
// MSG_CLOSEDSOK) through the manager, DAT_ENTRYPOINT and DAT_STATUS.
#include "source/core/CTWAINDS_Vondra.h"

#include "source/core/ConditionCode.h"
#include "source/core/CyclicLog.h"
#include "source/core/DsmMemory.h"
#include "source/core/TraceLog.h"

namespace {

// One message with its log events, so that the three senders differ only in this table and their
// state rule.
struct Notice {
    TW_UINT16 msg;
    uint32_t startEvent;
    uint32_t successEvent;
    uint32_t failureEvent;
};

}  // namespace

// The caller judges the state and passes the verdict in stateOk. A refused notice logs its start
// event but neither end event, and never reaches the manager.
static bool SendNotice(CTWAINDS_Vondra* self, const Notice& n, bool stateOk, bool toXferReady) {
    twsource::outputStCyclicLog(n.startEvent);
    if (!stateOk) {
        twsource::setConditionCode(TWCC_SEQERROR);
        return false;
    }
    const TW_UINT16 rc =
        CallDsmEntry(&CTWAINDS_Vondra::m_DvnIPIdentity, self->getApp(), DG_CONTROL, DAT_NULL, n.msg, nullptr);
    const bool ok = rc == TWRC_SUCCESS;
    if (ok) {
        // The state moves on only after the manager accepted the message; on failure the source
        // stays where it was and false is returned.
        if (toXferReady) self->ChangeStatusToXferReady();
        twsource::setConditionCode(TWCC_SUCCESS);
        twsource::outputEdCyclicLog(n.successEvent, 0);
    } else {
        twsource::setConditionCode(TWCC_BUMMER);
        twsource::outputEdCyclicLog(n.failureEvent, rc);
    }
    // Tracing comes after the condition code is set, because TraceResult records the code read
    // back here. A notice refused for its state is not traced.
    if (self->m_TraceLog && CTwainTraceLog::isEnabled()) {
        self->m_TraceLog->TraceTriplet(self->getApp(), DG_CONTROL, DAT_NULL, n.msg, nullptr, rc);
        self->m_TraceLog->TraceResult(rc, static_cast<TW_UINT16>(twsource::getConditionCode()));
    }
    return ok;
}

bool CTWAINDS_Vondra::DoXferReadyEvent() {
    static constexpr Notice n{MSG_XFERREADY, twsource::LOG_XFERREADY_START, twsource::LOG_XFERREADY_END,
                              twsource::LOG_XFERREADY_ERROR};
    // Sent only from the enabled state, and the one notice that changes the state, through the
    // last argument.
    return SendNotice(this, n, m_State == DS_STATE_ENABLED, true);
}

bool CTWAINDS_Vondra::DoCloseDSRequestEvent() {
    static constexpr Notice n{MSG_CLOSEDSREQ, twsource::LOG_CLOSEDSREQ_START, twsource::LOG_CLOSEDSREQ_END,
                              twsource::LOG_CLOSEDSREQ_ERROR};
    // Accepted from enabled through transferring, so closing can be requested in the middle of a
    // scan.
    return SendNotice(this, n, m_State >= DS_STATE_ENABLED && m_State <= DS_STATE_TRANSFERRING, false);
}

bool CTWAINDS_Vondra::DoCloseDSOkEvent() {
    static constexpr Notice n{MSG_CLOSEDSOK, twsource::LOG_CLOSEDSOK_START, twsource::LOG_CLOSEDSREQ_END,
                              twsource::LOG_CLOSEDSREQ_ERROR};
    // Narrower than the close request: only the enabled state will do, and success leaves the
    // state alone.
    return SendNotice(this, n, m_State == DS_STATE_ENABLED, false);
}

short CTWAINDS_Vondra::setEntryPoint(TW_ENTRYPOINT* entry) {
    twsource::outputStCyclicLog(twsource::LOG_ENTRYPOINT_START);
    // The entry points are taken only while the manager is open and before the source itself is;
    // in another state the stored ones stay untouched.
    if (m_State != DS_STATE_DSM_OPEN) return refuse(TWCC_SEQERROR);
    SetDsmEntryPoints(entry);
    twsource::outputStCyclicLog(twsource::LOG_ENTRYPOINT_END);
    return TWRC_SUCCESS;
}

short CTWAINDS_Vondra::getStatus(TW_STATUS* status) {
    // Any state; the dispatcher clears the code after this succeeds.
    if (!status) return refuse(TWCC_BADVALUE);
    // Only copies the code out. It is not cleared here, so a direct caller that bypasses the
    // dispatcher would read the same code again.
    twsource::writeConditionCodeToStatus(status);
    return TWRC_SUCCESS;
}
