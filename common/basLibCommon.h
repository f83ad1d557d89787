#pragma once
// basLibCommon: the common routines of the client (database road, error
// reporting, messages and log, environment, text utilities). The routines
// are split over a few files by area; this header brings them all in.
#include "LibDb.h"
#include "LibDbMarc.h"
#include "LibEnv.h"
#include "LoginState.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LibText.h"
#include "LibUpdate.h"
#include "clsMD5.h"
#include "clsMD5Chi.h"
#include "MessageCom.h"
#include "CSharedString.h"
#include "frmWaitMsg.h"
#include "libWaitMsg.h"
#include "frmShowRate.h"
#include "clsProgressBar.h"
#include "UserSettings.h"
#include "LibControls.h"
#include "MainSettings.h"
#include "CurrentReader.h"
