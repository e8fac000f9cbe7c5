/*
 * Starts a new user with FID_Empresa at 1, not 0.
 */
#include "User.h"

TUser::TUser()
    : FID_Empresa(1)
{
}
