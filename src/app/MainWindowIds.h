#pragma once
#include <windows.h>

namespace torvik::app {

// The main menu's commands and the ids of the main window's controls. The
// end-to-end tests find controls by these ids and send the commands as the
// menu would: menus of another process cannot be read on every platform.
enum MainMenuCommand : UINT {
    kMenuMyPrograms = 1001,
    kMenuCommunity,
    kMenuMyAccount,
    kMenuExit,
    kMenuAddCustomProgram,
    kMenuProgramExclusions,
    kMenuOtherSettings,
    kMenuFeedback,
    kMenuSupportForums,
    kMenuCheckForUpdates,
    kMenuAbout,
    // The program list's context menu.
    kMenuExcludeProgram,
    kMenuAddCommentUrl,
    // The community lists' context menus.
    kMenuCommunityNotes,
    kMenuVisitWebsite,
    kMenuMissingUrlDetails,
};

enum MainWindowControl : int {
    kIdStart = 100,
    kIdProgramList,
    kIdBusyLabel,
    kIdLastCheck,
    kIdCounters, // the panel
    kIdMyProgramsPage,
    kIdCommunityPage,
    kIdUserName,
    kIdAccount,
    kIdFilter,
    kIdHideUpToDate,
    kIdSyncingIcons,
    // The counters' numbers, in the panel's order.
    kIdNewVersions,
    kIdFromCommunity,
    kIdUpToDate,
    kIdMySubmissions,
    kIdTotalSubmissions,
    // The "Program Details" page.
    kIdDetailsProgramName,
    kIdDetailsFileName,
    kIdDetailsFolder,
    kIdDetailsLocalVersion,
    kIdDetailsComments,
    kIdDetailsProductLink,
    kIdDetailsDownloadLink,
    kIdDetailsFileHippoLink,
    kIdDetailsFileHippoVersion,
    kIdDetailsProgramPageLink,
    kIdDetailsNewVersions,
    kIdDetailsPopularity,
    kIdWriteComment,
    kIdSubmitUrl,
    // The contribution panel.
    kIdContributionProgram,
    kIdContributionAlias,
    kIdContributionComment,
    kIdContributionTags,
    kIdContributionProductUrl,
    kIdContributionDownloadUrl,
    kIdPostComment,
    kIdPostUrl,
    kIdApproveLastVersion,
    kIdApproveUrl,
    kIdTakeOffline,
    kIdContributionClose,
    // The settings panel's custom programs page.
    kIdCustomName,
    kIdCustomFile,
    kIdCustomFileButton, // the file box's own
    kIdCustomFound,
    kIdCustomSearch,
    kIdCustomAdd,
    // The login panel.
    kIdRegisterName,
    kIdRegisterPassword,
    kIdLoginName,
    kIdLoginPassword,
    kIdExistingName,
    kIdNewName,
    kIdPasswordPageName,
    kIdNewPassword,
    kIdRegister,
    kIdLogin,
    kIdChangeUsername,
    kIdChangePassword,
    kIdLoginPages, // the list beside the pages
    // The community pages.
    kIdCommunityNavigation,
    kIdOnlineSearchFilter, // edFilter2
    kIdOnlineSearchOrder,  // ComboBox3
    kIdOnlineSearchButton,
    kIdOnlineSearchList,
    kIdLatestCommentsRefresh,
    kIdLatestCommentsList,
    kIdLatestUpdatesRefresh,
    kIdLatestUpdatesList,
    kIdLatestUrlsRefresh,
    kIdLatestUrlsList,
    kIdCommunityFilter, // edFilter3, of the latest lists and the missing URLs
    kIdCommunityOrder,  // cbOrderBy
    kIdMissingUrlsSearch,
    kIdMissingUrlsList,
    kIdApproveVersion,
    kIdDownloadSiteFilter, // Edit12
    kIdDownloadSiteAll,    // cbHippoAll
    kIdDownloadSiteSearch,
    kIdDownloadSiteList,
    kIdCatalogueFilter, // Edit13
    kIdCatalogueAll,    // cbTorvikAll
    kIdCatalogueSearch,
    kIdCatalogueList,
    kIdMerge,
    kIdWebCommentsButton,
    kIdWebUpdatesButton,
    kIdFileHippoButton,
};

} // namespace torvik::app
